// The console's hand-over of stdout and stderr: lines written in place into any output_buffer,
// when each stream is asked to hand its bytes on, and how many writes reach real descriptors.
#include "console.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace molvane::testing {
namespace {

// A front end's stdout: lines go into its buffer in place; it counts what the console asks of it
// and keeps what it hands on.
class recording_output : public output_buffer {
 public:
  explicit recording_output(std::size_t capacity) : buffer_(capacity) { reset(); }

  std::string handed_on;
  int syncs = 0;
  int rooms_made = 0;
  int lines_ended = 0;
  int pieces_put = 0;

  void line_ended() override { ++lines_ended; }

 protected:
  char* make_room(std::size_t /*n*/) override {
    ++rooms_made;
    hand_on();
    return pptr();
  }
  int sync() override {
    ++syncs;
    hand_on();
    return 0;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    ++pieces_put;
    if (n > epptr() - pptr()) hand_on();
    if (n > epptr() - pptr()) {
      handed_on.append(s, static_cast<std::size_t>(n));
    } else {
      std::copy(s, s + n, pptr());
      pbump(static_cast<int>(n));
    }
    return n;
  }
  int_type overflow(int_type c) override {
    hand_on();
    if (!traits_type::eq_int_type(c, traits_type::eof())) handed_on += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }

 private:
  void hand_on() {
    handed_on.append(pbase(), pptr());
    reset();
  }
  void reset() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }

  std::vector<char> buffer_;
};

// A stream buffer as a descriptor would be written: each hand-over asked for is one write.
class recording_stream : public std::streambuf {
 public:
  std::vector<std::string> writes;
  std::string pending;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) pending += traits_type::to_char_type(c);
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    writes.push_back(pending);
    pending.clear();
    return 0;
  }
};

// Standard input of two lines, as a front end gives them.
class two_lines : public line_input {
 protected:
  bool next_line(std::string& line) override {
    if (given_ == 2) return false;
    line = given_++ == 0 ? "first" : "second";
    return true;
  }

 private:
  int given_ = 0;
};

TEST(ConsoleOutput, LinesGoInPlaceIntoAFrontEndsBufferAndOnlyInBlocks) {
  recording_output out(64);
  recording_stream errors;
  std::string expected;
  {
    console_session console(nullptr, &out, &errors);
    for (int i = 0; i < 20; ++i) {
      out_line("line ", i);
      expected += "line " + std::to_string(i) + "\n";
    }
    // Each line ended, none flushed: the buffer was handed on only when it lacked room.
    EXPECT_EQ(out.lines_ended, 20);
    EXPECT_EQ(out.syncs, 0);
    EXPECT_EQ(out.pieces_put, 0);
    EXPECT_GT(out.rooms_made, 0);
    // A line longer than the buffer goes through the stream, and still ends a line.
    const std::string wide(100, 'w');
    out_line(wide);
    expected += wide + "\n";
    EXPECT_EQ(out.pieces_put, 1);
    EXPECT_EQ(out.lines_ended, 21);
    console.finish();
  }
  EXPECT_EQ(out.handed_on, expected);
}

TEST(ConsoleOutput, AFrontEndsPlainBufferIsFlushedLineByLine) {
  recording_stream out;
  recording_stream errors;
  {
    console_session console(nullptr, &out, &errors);
    out_line("one");
    out_line("two");
  }
  EXPECT_EQ(out.writes, (std::vector<std::string>{"one\n", "two\n"}));
}

TEST(ConsoleOutput, StdoutIsHandedOnBeforeEachWaitForALine) {
  recording_output out(1 << 10);
  recording_stream errors;
  two_lines in;
  std::string word;
  {
    console_session console(&in, &out, &errors);
    out_prompt("> ");
    EXPECT_EQ(out.syncs, 0);
    ASSERT_TRUE(read_word(word, word_kind::command));
    EXPECT_EQ(out.handed_on, "> ");
    out_line("answer");
    // The first line's rest is buffered: no wait, no hand-over.
    EXPECT_EQ(peek_char(), '\n');
    EXPECT_EQ(out.handed_on, "> ");
    ASSERT_TRUE(read_word(word, word_kind::command));
    EXPECT_EQ(word, "second");
    EXPECT_EQ(out.handed_on, "> answer\n");
  }
}

TEST(ConsoleOutput, EachStderrLineIsOneHandOverAfterStdoutsPendingBytesOnly) {
  recording_output out(1 << 10);
  recording_stream errors;
  {
    console_session console(nullptr, &out, &errors);
    err_line("first");
    err_line("second ", 2);
    // stdout held nothing: it was not asked to hand anything on.
    EXPECT_EQ(out.syncs, 0);
    out_line("listed");
    err_line("third");
    EXPECT_EQ(out.syncs, 1);
    EXPECT_EQ(out.handed_on, "listed\n");
  }
  EXPECT_EQ(errors.writes, (std::vector<std::string>{"first\n", "second 2\n", "third\n"}));
}

// Each end of a packet socket pair keeps every write apart, so the reader counts the writes.
class packet_pair {
 public:
  packet_pair() {
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends_) != 0) ends_[0] = -1;
  }
  ~packet_pair() {
    close(ends_[0]);
    close(ends_[1]);
  }
  bool made() const { return ends_[0] >= 0; }
  int writer() const { return ends_[1]; }
  // The writes received so far.
  std::vector<std::string> packets() const {
    std::vector<std::string> received;
    char packet[1 << 16];
    ssize_t size;
    while ((size = recv(ends_[0], packet, sizeof packet, MSG_DONTWAIT)) > 0) {
      received.emplace_back(packet, static_cast<std::size_t>(size));
    }
    return received;
  }

 private:
  int ends_[2];
};

// Puts a descriptor in place of a standard one for as long as it lives.
class descriptor_swap {
 public:
  descriptor_swap(int replaced, int by) : replaced_(replaced), saved_(dup(replaced)) {
    dup2(by, replaced);
  }
  ~descriptor_swap() {
    dup2(saved_, replaced_);
    close(saved_);
  }

 private:
  int replaced_;
  int saved_;
};

TEST(ConsoleOutput, EachStderrLineIsOneWriteOnItsDescriptor) {
  packet_pair out;
  packet_pair errors;
  ASSERT_TRUE(out.made() && errors.made());
  std::cout.flush();
  std::cerr.flush();
  {
    const descriptor_swap stdout_swap(STDOUT_FILENO, out.writer());
    const descriptor_swap stderr_swap(STDERR_FILENO, errors.writer());
    console_session console;
    out_line("listed");
    err_line("first");
    err_line("second");
    out_line("more");
    out_line("lines");
    err_line("third");
    console.finish();
  }
  EXPECT_EQ(errors.packets(), (std::vector<std::string>{"first\n", "second\n", "third\n"}));
  EXPECT_EQ(out.packets(), (std::vector<std::string>{"listed\n", "more\nlines\n"}));
}

}  // namespace
}  // namespace molvane::testing

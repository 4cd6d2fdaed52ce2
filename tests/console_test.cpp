// The console's hand-over of stdout and stderr: lines written in place into any output_buffer,
// when each stream is asked to hand its bytes on, how many writes reach real descriptors, the
// order of the two streams on one file, and the status when stderr loses a line.
#include "console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <string>
#include <utility>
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

// Puts a descriptor in place of a standard one for as long as it lives, the streams' bytes handed
// on first.
class descriptor_swap {
 public:
  descriptor_swap(int replaced, int by) : replaced_(replaced), saved_(dup(replaced)) {
    std::cout.flush();
    std::cerr.flush();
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

// Puts descriptors in place of stdout and stderr, and of stdin when one is given, for as long as
// it lives.
class standard_descriptors {
 public:
  standard_descriptors(int out, int errors, int in = STDIN_FILENO)
      : out_(STDOUT_FILENO, out), errors_(STDERR_FILENO, errors), in_(STDIN_FILENO, in) {}

 private:
  descriptor_swap out_;
  descriptor_swap errors_;
  descriptor_swap in_;
};

// A pseudo-terminal in raw mode, for stderr to be a terminal.
class pseudo_terminal {
 public:
  pseudo_terminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    termios mode;
    if (terminal_ >= 0 && tcgetattr(terminal_, &mode) == 0) {
      cfmakeraw(&mode);
      tcsetattr(terminal_, TCSANOW, &mode);
    }
  }
  ~pseudo_terminal() {
    close(terminal_);
    close(master_);
  }
  bool made() const { return terminal_ >= 0; }
  int terminal() const { return terminal_; }
  // What the terminal has shown once size bytes have come, or after five seconds without them.
  std::string shown(std::size_t size) const {
    std::string text;
    char block[256];
    pollfd readable{master_, POLLIN, 0};
    while (text.size() < size && poll(&readable, 1, 5000) > 0) {
      const ssize_t got = read(master_, block, sizeof block);
      if (got <= 0) break;
      text.append(block, static_cast<std::size_t>(got));
    }
    return text;
  }

 private:
  int master_ = -1;
  int terminal_ = -1;
};

TEST(ConsoleOutput, AtATerminalEachStderrLineIsShownAtOnceAfterStdout) {
  packet_pair out;
  pseudo_terminal errors;
  ASSERT_TRUE(out.made() && errors.made());
  const standard_descriptors swapped(out.writer(), errors.terminal());
  console_session console;
  out_line("listed");
  err_line("first");
  // stdout's pending line went first, and the stderr line is on the screen before anything else.
  EXPECT_EQ(out.packets(), (std::vector<std::string>{"listed\n"}));
  EXPECT_EQ(errors.shown(6), "first\n");
  err_line("second");
  EXPECT_EQ(errors.shown(7), "second\n");
  EXPECT_EQ(console.finish(), 0);
}

// Standard input of one word, from a pipe.
class one_word_input {
 public:
  one_word_input() {
    if (pipe(ends_) != 0) return;
    made_ = write(ends_[1], "word\n", 5) == 5;
    close(ends_[1]);
  }
  ~one_word_input() { close(ends_[0]); }
  bool made() const { return made_; }
  int reader() const { return ends_[0]; }

 private:
  int ends_[2] = {-1, -1};
  bool made_ = false;
};

TEST(ConsoleOutput, ElsewhereStderrLinesAreHandedOnInBlocksBeforeAWaitAndAtTheEnd) {
  packet_pair out;
  packet_pair errors;
  one_word_input in;
  ASSERT_TRUE(out.made() && errors.made() && in.made());
  const standard_descriptors swapped(out.writer(), errors.writer(), in.reader());
  console_session console;
  out_line("listed");
  err_line("first");
  err_line("second ", 2);
  out_line("more");
  // A stderr line asks stdout for nothing; neither stream has had to hand anything on yet.
  EXPECT_TRUE(out.packets().empty());
  EXPECT_TRUE(errors.packets().empty());
  std::string word;
  ASSERT_TRUE(read_word(word, word_kind::command));
  EXPECT_EQ(out.packets(), (std::vector<std::string>{"listed\nmore\n"}));
  EXPECT_EQ(errors.packets(), (std::vector<std::string>{"first\nsecond 2\n"}));
  err_line("third");
  err_line("fourth");
  EXPECT_EQ(console.finish(), 0);
  EXPECT_EQ(errors.packets(), (std::vector<std::string>{"third\nfourth\n"}));
}

TEST(ConsoleOutput, StderrsBlocksEndOnWholeLines) {
  packet_pair out;
  packet_pair errors;
  ASSERT_TRUE(out.made() && errors.made());
  const standard_descriptors swapped(out.writer(), errors.writer());
  std::string expected;
  {
    console_session console;
    // About 100 KiB of lines of every length up to 60 bytes, so that the buffer fills mid-way.
    for (int i = 0; i < 3000; ++i) {
      const std::string tail(static_cast<std::size_t>(i % 37), 'x');
      err_line("explained ", i, ": ", tail);
      expected += "explained " + std::to_string(i) + ": " + tail + "\n";
    }
    EXPECT_EQ(console.finish(), 0);
  }
  const std::vector<std::string> written = errors.packets();
  EXPECT_GT(written.size(), 1u);
  for (const std::string& packet : written) EXPECT_EQ(packet.back(), '\n');
  EXPECT_EQ(std::accumulate(written.begin(), written.end(), std::string()), expected);
}

TEST(ConsoleOutput, StdoutAndStderrOnOneFileKeepTheirOrderInOneBuffer) {
  packet_pair both;
  ASSERT_TRUE(both.made());
  const standard_descriptors swapped(both.writer(), both.writer());
  console_session console;
  out_line("listed");
  err_line("first");
  out_line("more");
  err_line("second ", 2);
  EXPECT_EQ(console.finish(), 0);
  EXPECT_EQ(both.packets(), (std::vector<std::string>{"listed\nfirst\nmore\nsecond 2\n"}));
}

// A front end's stderr that refuses every write.
class refusing_stream : public std::streambuf {
 protected:
  int sync() override {
    errno = EIO;
    return -1;
  }
};

TEST(ConsoleOutput, AStderrLineLostMakesTheStatusOneAndLeavesStdoutWhole) {
  // Rows: where stderr goes (a device, or a front end's buffer when the path is empty), and the
  // status.
  const std::vector<std::pair<std::string, int>> rows = {
      {"/dev/null", 0}, {"/dev/full", 1}, {"", 1}};
  for (const auto& [path, status] : rows) {
    packet_pair out;
    ASSERT_TRUE(out.made());
    const int device = path.empty() ? -1 : open(path.c_str(), O_WRONLY | O_CLOEXEC);
    {
      const standard_descriptors swapped(out.writer(), device >= 0 ? device : STDERR_FILENO);
      refusing_stream refusing;
      console_session console(nullptr, nullptr, path.empty() ? &refusing : nullptr);
      out_line("listed");
      err_line("explained");
      out_line("more");
      EXPECT_EQ(console.finish(), status) << path;
    }
    if (device >= 0) close(device);
    const std::vector<std::string> written = out.packets();
    EXPECT_EQ(std::accumulate(written.begin(), written.end(), std::string()), "listed\nmore\n")
        << path;
  }
}

}  // namespace
}  // namespace molvane::testing

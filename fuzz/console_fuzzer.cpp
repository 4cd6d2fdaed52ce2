// Drives the console as a run does, on its own buffers over real descriptors: temporary files
// stand in for standard input (the input's bytes, repeated so that reads cross the buffer) and
// standard output. The input's bytes are also a list of steps: lines of text, characters, whole
// numbers and doubles (written in place in stdout's buffer, or through the reused line when there
// is no room), lines longer than the buffer, prompts held back or not, flushes, stderr lines, and
// words and characters read. What reaches the file and what is read must be what string streams
// make of the same steps. Some inputs put stderr on the same file as stdout, whose lines must then
// stand among stdout's in the order written.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "console.h"

namespace {

// The fuzzer's bytes, taken from the front; zeros once they run out.
class byte_source {
 public:
  byte_source(const std::uint8_t* data, std::size_t size) : at_(data), left_(size) {}
  bool empty() const { return left_ == 0; }
  std::uint8_t byte() { return take(1).empty() ? 0 : at_[-1]; }
  template <class T>
  T value() {
    T result{};
    const std::string_view bytes = take(sizeof result);
    std::memcpy(&result, bytes.data(), bytes.size());
    return result;
  }
  std::string_view text() { return take(byte() % 48); }

 private:
  std::string_view take(std::size_t n) {
    n = std::min(n, left_);
    const std::string_view taken(reinterpret_cast<const char*>(at_), n);
    at_ += n;
    left_ -= n;
    return taken;
  }

  const std::uint8_t* at_;
  std::size_t left_;
};

// An unlinked temporary file, put in place of a standard descriptor for as long as it is needed.
class scratch_file {
 public:
  explicit scratch_file(int replaced) : replaced_(replaced), saved_(dup(replaced)) {
    char path[] = "/tmp/molvane_console_fuzz_XXXXXX";
    fd_ = mkstemp(path);
    if (fd_ < 0 || saved_ < 0) std::abort();
    unlink(path);
  }
  void fill(const std::string& bytes) {
    if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) std::abort();
    if (write(fd_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    if (lseek(fd_, 0, SEEK_SET) != 0) std::abort();
  }
  std::string contents() const {
    std::string bytes(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
    if (pread(fd_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
      std::abort();
    }
    return bytes;
  }
  void put_in_place() const { dup2(fd_, replaced_); }
  // Puts the file in place of another descriptor too (put back by the caller).
  void put_also_at(int fd) const { dup2(fd_, fd); }
  void put_back() const { dup2(saved_, replaced_); }

 private:
  int replaced_;
  int saved_;
  int fd_;
};

// What the console should have done: the bytes stdout should hold, the prompt it should hold
// back, and standard input as a string stream reads it.
struct model {
  std::ostringstream output;
  std::string held_prompt;
  bool prompts_held = false;
  // stderr's lines go to the same file as stdout's.
  bool errors_in_output = false;
  std::istringstream input;

  void release_held_prompt() {
    output << held_prompt;
    held_prompt.clear();
  }
  template <class... Parts>
  void line(const Parts&... parts) {
    release_held_prompt();
    (output << ... << parts) << '\n';
  }
};

// stderr as the fuzzer was started with, for its reports while stderr is the scratch file.
const int report_fd = dup(STDERR_FILENO);

void fail_if(bool failed, const char* what) {
  if (!failed) return;
  dprintf(report_fd, "console differs from the model: %s\n", what);
  std::abort();
}

// Writes one line of a shape chosen by the source, and the same line to the model.
void write_line(byte_source& source, model& expected) {
  const std::string_view text = source.text();
  switch (source.byte() % 5) {
    case 0:
      molvane::out_line(text);
      expected.line(text);
      break;
    case 1: {
      const auto count = source.value<std::int32_t>();
      molvane::out_line(text, '\t', count);
      expected.line(text, '\t', count);
      break;
    }
    case 2: {
      const auto value = source.value<double>();
      molvane::out_line(text, value, ')');
      expected.line(text, value, ')');
      break;
    }
    case 3: {
      const auto number = source.value<std::uint64_t>();
      const auto value = source.value<double>();
      molvane::out_line(number, value, text);
      expected.line(number, value, text);
      break;
    }
    default:
      molvane::out_line();
      expected.line();
      break;
  }
}

void run_step(byte_source& source, model& expected) {
  switch (source.byte() % 9) {
    case 0:
      write_line(source, expected);
      break;
    case 1: {
      // Longer than stdout's buffer, up to well past it.
      const std::string long_text(std::size_t{source.byte()} * 600, 'x');
      molvane::out_line(long_text);
      expected.line(long_text);
      break;
    }
    case 2: {
      const std::string_view prompt = source.text();
      molvane::out_prompt(prompt);
      if (expected.prompts_held) {
        expected.release_held_prompt();
        expected.held_prompt = prompt;
      } else {
        expected.output << prompt;
      }
      break;
    }
    case 3:
      expected.prompts_held = !expected.prompts_held;
      molvane::hold_prompts(expected.prompts_held);
      break;
    case 4:
      fail_if(molvane::take_held_prompt() != expected.held_prompt, "the held prompt");
      expected.held_prompt.clear();
      break;
    case 5:
      molvane::flush_output();
      break;
    case 6: {
      std::string word;
      std::string expected_word;
      const bool read = molvane::read_word(word, molvane::word_kind::command);
      const bool expected_read = static_cast<bool>(expected.input >> expected_word);
      fail_if(read != expected_read || (read && word != expected_word), "a word read");
      break;
    }
    case 7:
      fail_if(molvane::peek_char() != expected.input.peek(), "a character peeked");
      break;
    default: {
      const std::string_view text = source.text();
      molvane::err_line(text);
      if (expected.errors_in_output) {
        expected.line(text);
      } else {
        expected.release_held_prompt();
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static scratch_file stdin_file(STDIN_FILENO);
  static scratch_file stdout_file(STDOUT_FILENO);
  if (size == 0) return 0;
  std::string input;
  for (int copies = 1 + data[0] % 64; copies > 0; --copies) {
    input.append(reinterpret_cast<const char*>(data), size);
  }
  stdin_file.fill(input);
  stdout_file.fill("");
  model expected;
  expected.input.str(input);
  expected.errors_in_output = (data[0] & 0x40) != 0;

  stdin_file.put_in_place();
  stdout_file.put_in_place();
  if (expected.errors_in_output) stdout_file.put_also_at(STDERR_FILENO);
  // Stderr lines on a buffer of their own are not checked; they only have to hand stdout on first.
  std::stringbuf errors;
  {
    molvane::console_session console(nullptr, nullptr,
                                     expected.errors_in_output ? nullptr : &errors);
    std::cin.clear();
    byte_source source(data + 1, size - 1);
    while (!source.empty()) run_step(source, expected);
    console.finish();
    expected.release_held_prompt();
  }
  molvane::hold_prompts(false);
  std::cin.clear();
  stdin_file.put_back();
  stdout_file.put_back();
  if (expected.errors_in_output) dup2(report_fd, STDERR_FILENO);
  fail_if(stdout_file.contents() != expected.output.str(), "what reached stdout");
  return 0;
}

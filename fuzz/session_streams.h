// What the fuzzers that run sessions in-process share: standard input from a string, the output
// thrown away, and counts kept small.
#ifndef MOLVANE_FUZZ_SESSION_STREAMS_H_
#define MOLVANE_FUZZ_SESSION_STREAMS_H_

#include <cstddef>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

namespace molvane::fuzzing {

// Takes every byte and keeps none.
class null_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The text with each run of digits cut to its first digit, so no count asks for billions.
inline std::string with_short_numbers(const std::string& text) {
  std::string shortened;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    const bool after_digit = i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9';
    if (!(digit && after_digit)) shortened += text[i];
  }
  return shortened;
}

// While one lives, std::cin reads the text and std::cout and std::cerr write nowhere.
class session_streams {
 public:
  explicit session_streams(const std::string& input) : in_(input) {
    saved_in_ = std::cin.rdbuf(in_.rdbuf());
    saved_out_ = std::cout.rdbuf(&sink_);
    saved_err_ = std::cerr.rdbuf(&sink_);
    std::cin.clear();
  }
  ~session_streams() {
    std::cin.rdbuf(saved_in_);
    std::cout.rdbuf(saved_out_);
    std::cerr.rdbuf(saved_err_);
    std::cin.clear();
  }
  session_streams(const session_streams&) = delete;
  session_streams& operator=(const session_streams&) = delete;

 private:
  std::istringstream in_;
  null_buffer sink_;
  std::streambuf* saved_in_;
  std::streambuf* saved_out_;
  std::streambuf* saved_err_;
};

}  // namespace molvane::fuzzing

#endif  // MOLVANE_FUZZ_SESSION_STREAMS_H_

#include "console.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace molvane {

// A person at a terminal sees every line at once. Otherwise lines are buffered: standard input is
// tied to standard output, which flushes it before every read, err_line flushes it before writing
// to stderr, and it is flushed at exit, so a reader never waits for output already produced.
void end_line() {
  static const bool to_terminal = isatty(STDOUT_FILENO) == 1;
  if (to_terminal) std::cout.flush();
}

namespace detail {

void append(std::string& line, double value) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%g", value);
  line.append(text, static_cast<std::size_t>(length));
}

std::string& line_buffer() {
  static std::string line;
  return line;
}

void write_line(const std::string& line) {
  std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
  end_line();
}

}  // namespace detail

void out_prompt(std::string_view text) {
  std::cout << text;
  std::cout.flush();
}

void err_line(std::string_view text) {
  std::cout.flush();
  std::cerr << text << '\n';
  std::cerr.flush();
}

}  // namespace molvane

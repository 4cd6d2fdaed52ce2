#ifndef MOLVANE_CONSOLE_H_
#define MOLVANE_CONSOLE_H_

#include <charconv>
#include <string>
#include <string_view>
#include <type_traits>

namespace molvane {

// Writes one line to stdout; every line of the program goes through here.
template <class... Parts>
void out_line(const Parts&... parts);
// Writes a prompt (no newline) and makes it visible at once.
void out_prompt(std::string_view text);
// Writes one line to stderr, after everything already written to stdout.
void err_line(std::string_view text);
// Applies the flush policy after a line has been written to stdout.
void end_line();

namespace detail {
// Pieces of a line: text, a character, a whole number, or a double written as an output stream
// writes it by default (six significant digits, general notation).
inline void append(std::string& line, std::string_view text) {
  line.append(text);
}
inline void append(std::string& line, char c) {
  line.push_back(c);
}
void append(std::string& line, double value);
template <class T>
requires std::is_integral_v<T>
void append(std::string& line, T value) {
  char digits[24];
  line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}
// The line being assembled; reused so that writing a line allocates nothing.
std::string& line_buffer();
// Writes an assembled line in one piece, then applies the flush policy.
void write_line(const std::string& line);
}  // namespace detail

template <class... Parts>
void out_line(const Parts&... parts) {
  std::string& line = detail::line_buffer();
  line.clear();
  (detail::append(line, parts), ...);
  line.push_back('\n');
  detail::write_line(line);
}

}  // namespace molvane

#endif  // MOLVANE_CONSOLE_H_

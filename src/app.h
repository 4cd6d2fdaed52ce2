#ifndef MOLVANE_APP_H_
#define MOLVANE_APP_H_

#include <charconv>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>

namespace molvane {

// Version shown in the start-up banner.
inline constexpr const char* MOLVANE_VERSION = "1.0";

// The simulator: owns the serial counters and every operation of the program.
class Molvane {
 public:
  struct element;
  struct chemical;
  class chemical_list;
  // Element table keyed by atomic symbol, in byte order; looked up by views of formulas too.
  using element_map = std::map<std::string, element, std::less<>>;

  // Number last given to an element record.
  std::int32_t next_element_id = 0;
  // Number last given to a chemical record.
  std::int32_t next_chemical_id = 0;

  // Prints the banner, loads elements.csv, then prompts, reads and dispatches until the end.
  void main_loop(bool noprompt);
  // Runs the command named by one command word; reads its further words from stdin.
  void process_menu_choice(chemical_list& chemicals, const std::string& choice, bool& quit_flag,
                           element_map& elements);
  // Fills the element table from elements.csv in the working directory; silent on any failure.
  void init_element_map(element_map& elements);
  // The input command: reads a formula and a count and adds the chemical to the list.
  void input(chemical_list& chemicals, element_map& elements);
  // The react command: reads a target and starting chemicals and reacts them.
  void react(chemical_list& chemicals, element_map& elements);
  // Runs the passes until the target appears or nothing forms; returns the formations counted.
  std::int32_t chemical_reaction(chemical_list& chemicals, element_map& elements,
                                 const std::string& target, bool& found);
  // Bonding passes: each forms at most one product and returns 1 if it did, else 0.
  int ionic_bonding(chemical_list& chemicals, element_map& elements);
  int covalent_bonding(chemical_list& chemicals, element_map& elements);
  int polar_covalent_bonding(chemical_list& chemicals, element_map& elements);

  // Draws the next element number; wraps instead of overflowing after 2^31 draws.
  std::int32_t draw_element_id();
  // Draws the next chemical number; wraps instead of overflowing after 2^31 draws.
  std::int32_t draw_chemical_id();
};

// The one simulator of the run; record constructors draw their numbers through it.
extern Molvane* sim;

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

// Joins the whitespace-separated words of a date text with single blanks ("Mar  8 2018").
std::string normalise_build_date(std::string_view date);

}  // namespace molvane

#endif  // MOLVANE_APP_H_

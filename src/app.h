#ifndef MOLVANE_APP_H_
#define MOLVANE_APP_H_

#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "reactions.h"

namespace molvane {

// What a command word names.
enum class command { input, show, react, clear, remove, quit, help, none, bad_choice };

// The command a word names, by the command table: some keywords need only begin the word.
command command_for(const std::string& word);
// The command table's keywords, in its order; each is also a help topic.
std::vector<std::string_view> command_words();

// Version shown in the start-up banner.
inline constexpr const char* MOLVANE_VERSION = "1.0";

// What a front end puts in place of the plain console; null members keep the plain one.
struct front_end {
  // Reads standard input (a line editor, a page's input line).
  std::streambuf* input = nullptr;
  // Take standard output and standard error.
  std::streambuf* output = nullptr;
  std::streambuf* errors = nullptr;
  // Follows the run.
  session_observer* observer = nullptr;
};

// Runs the program: scans the arguments for -noprompt, sets up the console with the front end's
// streams and runs the main loop with its observer; returns the exit status.
int run_program(int argc, char** argv, const front_end& front);

// Joins the whitespace-separated words of a date text with single blanks ("Mar  8 2018").
std::string normalise_build_date(std::string_view date);

}  // namespace molvane

#endif  // MOLVANE_APP_H_

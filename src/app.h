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

// What the command line asks for.
struct command_line {
  enum class request { session, help, version };
  // The first of --help and --version decides; without either, a session runs.
  request wanted = request::session;
  // -noprompt anywhere, the program's own name included.
  bool noprompt = false;
  // --explain anywhere: each reaction is explained on standard error.
  bool explain = false;
  // The argument after each --session: a file whose lines a front end types in first.
  std::vector<std::string> session_files;
  // --session stood last, with no file after it.
  bool session_file_missing = false;
  // The arguments a session ignores, in order; each is warned about.
  std::vector<std::string> ignored;
};

// Reads the arguments; the first entry is the program's name.
command_line parse_command_line(int argc, const char* const* argv);

// Runs the program: answers --help and --version, or warns about the ignored arguments, sets up
// the console with the front end's streams and runs the main loop with its observer; returns the
// exit status.
int run_program(int argc, char** argv, const front_end& front);

// Joins the whitespace-separated words of a date text with single blanks ("Mar  8 2018").
std::string normalise_build_date(std::string_view date);

}  // namespace molvane

#endif  // MOLVANE_APP_H_

#ifndef MOLVANE_APP_H_
#define MOLVANE_APP_H_

#include <streambuf>
#include <string>
#include <string_view>

#include "reactions.h"

namespace molvane {

// Version shown in the start-up banner.
inline constexpr const char* MOLVANE_VERSION = "1.0";

// Runs the program: scans the arguments for -noprompt, sets up the console (stdin read through
// input when given) and runs the main loop with the observer; returns the exit status.
int run_program(int argc, char** argv, std::streambuf* input, session_observer* observer);

// Joins the whitespace-separated words of a date text with single blanks ("Mar  8 2018").
std::string normalise_build_date(std::string_view date);

}  // namespace molvane

#endif  // MOLVANE_APP_H_

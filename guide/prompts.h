// The prompts a front end shows where the program waits for a line: the program's own, or one
// saying what the rest of a command wants.
#ifndef MOLVANE_GUIDE_PROMPTS_H_
#define MOLVANE_GUIDE_PROMPTS_H_

#include <string>
#include <string_view>

#include "console.h"

namespace molvane {

// The prompt for the rest of a command on a line of its own; empty for a command word.
std::string_view continuation_prompt(word_kind awaited);

// Chooses the prompt of each line read.
class line_prompts {
 public:
  // The program's held prompt, its last one again after an empty line, or a continuation prompt.
  std::string next(std::string held, word_kind awaited);

 private:
  // The prompt the program last gave, and for what.
  std::string program_prompt_;
  word_kind program_prompt_kind_ = word_kind::command;
};

}  // namespace molvane

#endif  // MOLVANE_GUIDE_PROMPTS_H_

/*
 * A held prompt is shown as given and remembered with its word kind; without one, a line awaiting
 * that same kind repeats it, and any other kind gets a fixed text.
 */
#include "prompts.h"

#include <utility>

namespace molvane {

std::string_view continuation_prompt(word_kind awaited) {
  switch (awaited) {
    case word_kind::formula:
      return "input: formula> ";
    case word_kind::count:
      return "input: count> ";
    case word_kind::removed_name:
      return "remove: name> ";
    case word_kind::react_target:
      return "react: target> ";
    case word_kind::react_name:
      return "react: more names, or end> ";
    case word_kind::topic:
      return "help: topic> ";
    case word_kind::command:
      break;
  }
  return "";
}

std::string line_prompts::next(std::string held, word_kind awaited) {
  if (!held.empty()) {
    program_prompt_ = held;
    program_prompt_kind_ = awaited;
    return held;
  }
  // Before a first held prompt, command matches here and gives empty text.
  if (awaited == program_prompt_kind_) return program_prompt_;
  return std::string(continuation_prompt(awaited));
}

}  // namespace molvane

#ifndef MOLVANE_TERMINAL_COMPLETION_H_
#define MOLVANE_TERMINAL_COMPLETION_H_

#include <string>
#include <string_view>
#include <vector>

#include "chemicals.h"
#include "console.h"

namespace molvane {

// The kind of word the cursor stands in: awaited is what the program reads first from this line,
// and each whole word before the cursor moves it on as the command interpreter would.
word_kind kind_at_cursor(word_kind awaited, std::string_view line_before);

// The words that may complete partial where the cursor stands, sorted and without repeats:
// command words, help topics, names in the chemical list, or a formula ending in each element
// symbol of the table.
std::vector<std::string> completions(word_kind awaited, std::string_view line_before,
                                     std::string_view partial,
                                     const Molvane::chemical_list& chemicals,
                                     const Molvane::element_map& elements);

// Whether a completed word is followed by a blank: not after help or info, so that Enter gives
// the summary, as typing the word does.
bool blank_after(word_kind awaited, std::string_view line_before, const std::string& completed);

}  // namespace molvane

#endif  // MOLVANE_TERMINAL_COMPLETION_H_

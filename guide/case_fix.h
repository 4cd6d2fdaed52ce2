// A formula typed with the wrong case, put right: lower-case letters raised where symbols begin.
#ifndef MOLVANE_GUIDE_CASE_FIX_H_
#define MOLVANE_GUIDE_CASE_FIX_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "elements.h"

namespace molvane {

// Trie steps a case fix may take per byte of the word before it gives up.
inline constexpr std::size_t kCaseFixStepsPerByte = 16;

// word with lower-case letters raised where symbols of the table begin; steps counts trie steps.
std::optional<std::string> case_fixed(std::string_view word, const symbol_trie& symbols,
                                      std::size_t* steps = nullptr);

}  // namespace molvane

#endif  // MOLVANE_GUIDE_CASE_FIX_H_

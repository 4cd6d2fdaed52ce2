// The words that keep this model apart from chemistry: a compound's number shown as the sum it is,
// the textbook's rule of thumb for two elements, the list's way of writing a formula, and the
// common names of a few compounds.
#ifndef MOLVANE_GUIDE_MODEL_WORDS_H_
#define MOLVANE_GUIDE_MODEL_WORDS_H_

#include <string>
#include <string_view>

#include "simulator.h"

namespace molvane {

// Symbols a sum names before it ends with "…".
inline constexpr std::size_t kSummedSymbolsShown = 4;

// A formula as the list writes it: the form input gives the entry it adds.
std::string list_form(const std::string& formula);
// Whether the name is one element of the table, alone or with a count after it (H, Cl, H2).
bool is_element_name(std::string_view name, const Molvane::element_map& elements);
// "sum 5.64 = H 2.20 + O 3.44", or "sum 5.64" where the number is not the sum of the name's
// symbols.
std::string sum_text(const std::string& name, double value, const Molvane::element_map& elements);
// The textbook's rule of thumb for d of two elements: nonpolar covalent, polar covalent or ionic.
std::string_view rule_of_thumb(double d);
// The rule of thumb with its bounds, as the model section states it.
inline constexpr std::string_view kRuleOfThumb =
    "d below 0.4 nonpolar covalent, 0.4 to 1.7 polar covalent, above 1.7 ionic";
// The formula of a compound known by a common name (water: H2O), or empty for any other word.
std::string_view common_formula(std::string_view word);

}  // namespace molvane

#endif  // MOLVANE_GUIDE_MODEL_WORDS_H_

#ifndef MOLVANE_FORMULA_H_
#define MOLVANE_FORMULA_H_

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "elements.h"

namespace molvane {

// The canonical form of a formula: symbols in byte order, equal symbols summed.
std::string canonical_formula(const std::string& formula);
// The same; settled is set when the form is sure to be its own canonical form (not all are).
std::string canonical_formula(const std::string& formula, bool& settled);
// Adds two counts, saturating at the signed 32-bit bounds; inline, as every formation adds three.
inline std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
// Sums the electronegativities of the symbols a left-to-right scan of the formula recognises.
double formula_electronegativity(const std::string& formula, const Molvane::element_map& elements);

}  // namespace molvane

#endif  // MOLVANE_FORMULA_H_

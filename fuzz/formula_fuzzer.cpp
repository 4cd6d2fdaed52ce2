// Puts arbitrary bytes in canonical form and scans their electronegativity, checking that a
// formula of capitalised symbols and a form said to be settled are fixed points, and that no
// written total passes 32 bits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "elements.h"
#include "formula.h"

namespace {

using molvane::Molvane;

bool is_upper(char c) {
  return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Every symbol begins with a capital letter: ([A-Z][a-z]?[0-9]*)*.
bool capitalised(const std::string& formula) {
  std::size_t i = 0;
  while (i < formula.size()) {
    if (!is_upper(formula[i++])) return false;
    if (i < formula.size() && is_lower(formula[i])) ++i;
    while (i < formula.size() && is_digit(formula[i])) ++i;
  }
  return true;
}

bool totals_fit(const std::string& canonical) {
  std::size_t i = 0;
  while (i < canonical.size()) {
    if (!is_digit(canonical[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < canonical.size() && is_digit(canonical[i])) ++i;
    if (i - start > 10 || std::stoll(canonical.substr(start, i - start)) > 2147483647) return false;
  }
  return true;
}

const Molvane::element_map& table() {
  static Molvane simulator;
  static const Molvane::element_map elements = [] {
    molvane::sim = &simulator;
    Molvane::element_map map;
    const std::pair<const char*, double> rows[] = {{"H", 2.2},  {"He", 0.0},  {"C", 2.55},
                                                   {"O", 3.44}, {"Na", 0.93}, {"Cl", 3.16}};
    for (const auto& [symbol, value] : rows) {
      Molvane::element e;
      e.symbol = symbol;
      e.electronegativity = value;
      map[symbol] = e;
    }
    return map;
  }();
  return elements;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string formula(reinterpret_cast<const char*>(data), size);
  const double electronegativity = molvane::formula_electronegativity(formula, table());
  if (electronegativity < 0.0) std::abort();
  bool settled;
  const std::string canonical = molvane::canonical_formula(formula, settled);
  const std::string twice = molvane::canonical_formula(canonical);
  // A form said to be settled is its own canonical form.
  if (settled && twice != canonical) std::abort();
  if (capitalised(formula)) {
    if (twice != canonical) std::abort();
    if (!totals_fit(canonical)) std::abort();
  }
  return 0;
}

#include "model_words.h"

#include <array>
#include <utility>

#include "elements.h"
#include "formula.h"
#include "number_text.h"

namespace molvane {

namespace {

bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}

// Common names a learner types for a formula, lower-case.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kCommonNames{{
    {"ammonia", "NH3"},
    {"chalk", "CaCO3"},
    {"ethane", "C2H6"},
    {"ethanol", "C2H6O"},
    {"glucose", "C6H12O6"},
    {"lime", "CaO"},
    {"methane", "CH4"},
    {"ozone", "O3"},
    {"propane", "C3H8"},
    {"quartz", "SiO2"},
    {"rust", "Fe2O3"},
    {"salt", "NaCl"},
    {"sugar", "C12H22O11"},
    {"water", "H2O"},
}};

}  // namespace

std::string list_form(const std::string& formula) {
  // As input does: a form that is not sure to be its own is put in order once more.
  bool settled;
  std::string form = canonical_formula(formula, settled);
  if (!settled) form = canonical_formula(form);
  return form;
}

bool is_element_name(std::string_view name, const Molvane::element_map& elements) {
  std::size_t end = name.find_first_of("0123456789");
  if (end == std::string_view::npos) end = name.size();
  if (end == 0 || name.find_first_not_of("0123456789", end) != std::string_view::npos) {
    return false;
  }
  return elements.find(name.substr(0, end)) != elements.end();
}

// The scan the model sums a formula's number by: a byte and the lower-case letters after it make
// a symbol; the scan stops at the first text that begins no symbol (a digit inside the formula).
std::string sum_text(const std::string& name, double value, const Molvane::element_map& elements) {
  std::string sum = "sum " + value_text(value);
  if (elements.empty()) return sum;
  std::string parts;
  std::size_t counted = 0;
  double total = 0.0;
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t end = i + 1;
    while (end < name.size() && is_lower(name[end])) ++end;
    const auto found = elements.find(std::string_view(name).substr(i, end - i));
    if (found == elements.end()) break;
    total += found->second.electronegativity;
    if (++counted <= kSummedSymbolsShown) {
      parts += (counted == 1 ? " = " : " + ") + found->first + " " +
               value_text(found->second.electronegativity);
    }
    // A count at the very end does no harm; one inside stops the scan.
    i = name.find_first_not_of("0123456789", end) == std::string::npos ? name.size() : end;
  }
  if (counted == 0 || value_text(total) != value_text(value)) return sum;
  if (counted > kSummedSymbolsShown) parts += " + …";
  if (i < name.size()) parts += ", the rest not counted";
  return sum + parts;
}

std::string_view rule_of_thumb(double d) {
  if (d < 0.4) return "nonpolar covalent";
  if (d <= 1.7) return "polar covalent";
  return "ionic";
}

std::string_view common_formula(std::string_view word) {
  if (word.size() > 16) return {};
  std::string low(word);
  for (char& c : low) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (const auto& [name, formula] : kCommonNames) {
    if (name == low) return formula;
  }
  return {};
}

}  // namespace molvane

#include "formula.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace molvane {

namespace {

constexpr std::int32_t kCountMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kCountMin = std::numeric_limits<std::int32_t>::min();

bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Appends one digit to a subscript, holding at the 32-bit maximum instead of overflowing.
std::int32_t append_digit(std::int32_t subscript, char digit) {
  const std::int32_t d = digit - '0';
  if (subscript > (kCountMax - d) / 10) return kCountMax;
  return subscript * 10 + d;
}

}  // namespace

std::string canonical_formula(const std::string& name) {
  if (name.empty()) return name;
  // Totals by symbol, kept sorted in byte order. Symbols are one or two bytes, so they are
  // views into the name; a formula has few distinct symbols, so a sorted vector beats a map.
  // The vector is reused across calls: this runs three times for every formation.
  static std::vector<std::pair<std::string_view, std::int32_t>> totals;
  totals.clear();
  const std::string_view text = name;
  std::size_t i = 0;
  while (i < text.size()) {
    // A symbol is any byte plus at most one lower-case letter; its digits are its subscript.
    const std::size_t start = i++;
    if (i < text.size() && is_lower(text[i])) ++i;
    const std::string_view symbol = text.substr(start, i - start);
    std::int32_t subscript = 1;
    if (i < text.size() && is_digit(text[i])) {
      subscript = 0;
      while (i < text.size() && is_digit(text[i])) subscript = append_digit(subscript, text[i++]);
    }
    auto at =
        std::lower_bound(totals.begin(), totals.end(), symbol,
                         [](const auto& entry, std::string_view s) { return entry.first < s; });
    if (at == totals.end() || at->first != symbol) at = totals.insert(at, {symbol, 0});
    at->second = saturating_add(at->second, subscript);
  }
  std::string canonical;
  canonical.reserve(name.size() + 8);
  char digits[16];
  for (const auto& [symbol, total] : totals) {
    if (total <= 0) continue;
    canonical += symbol;
    if (total > 1)
      canonical.append(digits, std::to_chars(digits, digits + sizeof digits, total).ptr);
  }
  return canonical;
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > kCountMax) return kCountMax;
  if (sum < kCountMin) return kCountMin;
  return static_cast<std::int32_t>(sum);
}

double formula_electronegativity(const std::string& formula, const Molvane::element_map& elements) {
  // Symbols are matched greedily: a character and every lower-case letter after it. A text that
  // matches nothing stays pending and swallows the rest, so nothing after it is recognised.
  // The pending text is followed down the trie of the table's symbols byte by byte; once no
  // symbol begins with it, nothing more can match, whatever follows.
  const symbol_trie& symbols = elements.symbols();
  const std::string_view text = formula;
  std::uint32_t pending = symbol_trie::kRoot;
  double sum = 0.0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    pending = symbols.child(pending, text[i]);
    if (pending == symbol_trie::kNone) break;
    if (i + 1 < text.size() && is_lower(text[i + 1])) continue;
    const Molvane::element* found = symbols.element_at(pending);
    if (found == nullptr) continue;
    sum += found->electronegativity;
    pending = symbol_trie::kRoot;
  }
  return sum;
}

}  // namespace molvane

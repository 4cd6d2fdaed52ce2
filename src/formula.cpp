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

// Symbols are one byte and at most one lower-case letter after it, so each has a number in a
// table of 256 x 27, and numbers in increasing order are symbols in byte order: totals are summed
// in the table, and only the symbols met are sorted.
std::string canonical_formula(const std::string& name) {
  if (name.empty()) return name;
  constexpr std::size_t kSecondLetters = 27;
  constexpr std::int32_t kUnseen = -1;
  // Reused across calls (this runs three times for every new pair of reactants); each call leaves
  // the totals it touched unseen again. Nothing is allocated between the first total touched and
  // the last one reset, so running out of memory cannot leave a stale total behind.
  static std::vector<std::int32_t> totals(256 * kSecondLetters, kUnseen);
  static std::vector<std::uint16_t> seen = [] {
    std::vector<std::uint16_t> symbols;
    symbols.reserve(totals.size());
    return symbols;
  }();
  seen.clear();
  std::string canonical;
  canonical.reserve(name.size() + 8);
  const std::string_view text = name;
  std::size_t i = 0;
  while (i < text.size()) {
    // A symbol is any byte plus at most one lower-case letter; its digits are its subscript.
    std::size_t symbol = static_cast<unsigned char>(text[i++]) * kSecondLetters;
    if (i < text.size() && is_lower(text[i]))
      symbol += static_cast<std::size_t>(text[i++] - 'a') + 1;
    std::int32_t subscript = 1;
    if (i < text.size() && is_digit(text[i])) {
      subscript = 0;
      while (i < text.size() && is_digit(text[i])) subscript = append_digit(subscript, text[i++]);
    }
    std::int32_t& total = totals[symbol];
    if (total == kUnseen) {
      total = 0;
      seen.push_back(static_cast<std::uint16_t>(symbol));
    }
    total = saturating_add(total, subscript);
  }
  std::sort(seen.begin(), seen.end());
  char digits[16];
  for (const std::uint16_t symbol : seen) {
    const std::int32_t total = std::exchange(totals[symbol], kUnseen);
    if (total <= 0) continue;
    // The canonical form is never longer than the formula, so the reserved room holds it.
    canonical += static_cast<char>(symbol / kSecondLetters);
    if (symbol % kSecondLetters != 0)
      canonical += static_cast<char>('a' + symbol % kSecondLetters - 1);
    if (total > 1)
      canonical.append(digits, std::to_chars(digits, digits + sizeof digits, total).ptr);
  }
  return canonical;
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

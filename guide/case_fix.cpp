#include "case_fix.h"

#include <vector>

namespace molvane {

namespace {

bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char raised(char c) {
  return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

// Each symbol is a byte and the lower-case letters after it, digits standing between symbols; the
// shortest symbol that fits wins (co2 gives CO2, not Co2). Nothing comes of a word that begins with
// a digit, or that no raising makes spell. A table whose symbols share long beginnings would make
// the search cost the word's length times theirs, so it gives up at its share of steps instead.
std::optional<std::string> case_fixed(std::string_view word, const symbol_trie& symbols,
                                      std::size_t* steps) {
  const std::size_t n = word.size();
  if (n == 0 || is_digit(word[0])) return std::nullopt;
  const std::size_t budget = kCaseFixStepsPerByte * (n + 1);
  std::size_t taken = 0;
  // From the end: symbol_end[i] is where the shortest symbol beginning at i ends when the rest
  // spells symbols too, i + 1 for a digit, or 0 when nothing from i on spells.
  std::vector<std::size_t> symbol_end(n + 1, 0);
  const auto spells = [&](std::size_t i) { return i == n || symbol_end[i] != 0; };
  for (std::size_t i = n; i-- > 0;) {
    if (is_digit(word[i])) {
      if (spells(i + 1)) symbol_end[i] = i + 1;
      continue;
    }
    // The symbol takes the lower-case letters after its first; each may also begin the next.
    std::uint32_t node = symbols.child(symbol_trie::kRoot, raised(word[i]));
    std::size_t end = i + 1;
    ++taken;
    while (node != symbol_trie::kNone) {
      if (symbols.element_at(node) != nullptr && spells(end)) {
        symbol_end[i] = end;
        break;
      }
      if (end == n || !is_lower(word[end])) break;
      node = symbols.child(node, word[end++]);
      ++taken;
    }
    if (taken > budget) break;
  }
  if (steps != nullptr) *steps = taken;
  if (taken > budget || symbol_end[0] == 0) return std::nullopt;
  std::string fixed(word);
  for (std::size_t i = 0; i < n; i = symbol_end[i]) fixed[i] = raised(fixed[i]);
  return fixed;
}

}  // namespace molvane

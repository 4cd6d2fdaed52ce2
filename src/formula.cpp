#include "formula.h"

#include <bit>
#include <charconv>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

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

namespace {

// Symbols are one byte and at most one lower-case letter after it, so each has a number below
// 256 x 27, and numbers in increasing order are symbols in byte order.
constexpr std::size_t kSecondLetters = 27;
constexpr std::size_t kSymbols = 256 * kSecondLetters;

// The totals of one formula by symbol number, and the numbers met: a bit per number and a
// summary bit per word of them, so the symbols met are walked in order at a cost of their count.
class symbol_totals {
 public:
  void add(std::size_t symbol, std::int32_t subscript) {
    const std::size_t word = symbol / 64;
    const std::uint64_t bit = std::uint64_t{1} << (symbol % 64);
    if ((seen_[word] & bit) == 0) {
      seen_[word] |= bit;
      summary_[word / 64] |= std::uint64_t{1} << (word % 64);
      totals_[symbol] = 0;
    }
    totals_[symbol] = saturating_add(totals_[symbol], subscript);
  }

  // Calls each(symbol, total) in increasing order of symbol, and forgets every total.
  template <class Each>
  void take_all(const Each& each) {
    for (std::size_t s = 0; s < std::size(summary_); ++s) {
      for (std::uint64_t words = std::exchange(summary_[s], 0); words != 0; words &= words - 1) {
        const std::size_t word = s * 64 + static_cast<std::size_t>(std::countr_zero(words));
        for (std::uint64_t bits = std::exchange(seen_[word], 0); bits != 0; bits &= bits - 1) {
          const std::size_t symbol = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
          each(symbol, totals_[symbol]);
        }
      }
    }
  }

 private:
  std::int32_t totals_[kSymbols];
  std::uint64_t seen_[kSymbols / 64] = {};
  std::uint64_t summary_[(kSymbols / 64 + 63) / 64] = {};
};

}  // namespace

std::string canonical_formula(const std::string& name) {
  bool settled;
  return canonical_formula(name, settled);
}

std::string canonical_formula(const std::string& name, bool& settled) {
  settled = true;
  if (name.empty()) return name;
  // The canonical form is never longer than the formula, so it is written into room of the
  // formula's length, taken before any total changes: nothing after that can fail.
  std::string canonical(name.size(), '\0');
  // Reused across calls (this runs three times for every new pair of reactants); each call
  // leaves it empty.
  static symbol_totals totals;
  const std::string_view text = name;
  std::size_t i = 0;
  while (i < text.size()) {
    // A symbol is any byte plus at most one lower-case letter; its digits are its subscript.
    std::size_t symbol = static_cast<unsigned char>(text[i++]) * kSecondLetters;
    if (i < text.size() && is_lower(text[i])) {
      symbol += static_cast<std::size_t>(text[i++] - 'a') + 1;
    }
    std::int32_t subscript = 1;
    if (i < text.size() && is_digit(text[i])) {
      subscript = 0;
      while (i < text.size() && is_digit(text[i])) subscript = append_digit(subscript, text[i++]);
    }
    totals.add(symbol, subscript);
  }
  char* out = canonical.data();
  char* const end = out + canonical.size();
  // Read again, the form gives back its own symbols, so itself, unless a digit follows a symbol
  // (it joins the subscript) or a lower-case letter follows a lone byte without digits (it
  // becomes the byte's second letter).
  bool takes_a_letter = false;
  totals.take_all([&](std::size_t symbol, std::int32_t total) {
    if (total <= 0) return;
    const char first = static_cast<char>(symbol / kSecondLetters);
    if (out != canonical.data() && (is_digit(first) || (takes_a_letter && is_lower(first)))) {
      settled = false;
    }
    *out++ = first;
    if (symbol % kSecondLetters != 0) *out++ = static_cast<char>('a' + symbol % kSecondLetters - 1);
    if (total > 1) out = std::to_chars(out, end, total).ptr;
    takes_a_letter = symbol % kSecondLetters == 0 && total == 1;
  });
  canonical.resize(static_cast<std::size_t>(out - canonical.data()));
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

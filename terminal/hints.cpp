/*
 * Turns the words a command read, and the chemical list it left, into short explanations of likely
 * mistakes. Each word is checked according to its kind, and an empty string means there is nothing
 * to say, so only real hints are collected. Formulas are checked against a private copy of the
 * element table, while counts and names are looked up in the list under their canonical form. The
 * list must therefore be the one that stands after the command has run.
 */
#include "hints.h"

#include <algorithm>
#include <map>

#include "app.h"
#include "completion.h"

namespace molvane {

namespace {

// How many dropped names are spelled out before the rest are only counted.
constexpr std::size_t kDroppedShown = 3;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view text) {
  std::string low;
  for (const char c : text) low += lower(c);
  return low;
}

// Whether a and b are at most one edit apart: one byte changed, added, dropped, or two
// neighbours swapped.
bool one_edit_apart(std::string_view a, std::string_view b) {
  // With a the shorter, an added and a dropped byte become one case, and the unsigned subtraction
  // below cannot wrap.
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  // All of a matched, so b is equal or has one byte more at its end.
  if (i == a.size()) return true;
  // Skips the extra byte in b: for hlp and help, i stops at 1 and lp equals lp.
  if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
  if (a.substr(i + 1) == b.substr(i + 1)) return true;
  // For hepl and help, i stops at 2, p and l match crosswise, and nothing is left to compare.
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         a.substr(i + 2) == b.substr(i + 2);
}

// A count word that strtoll reads a number from.
bool reads_as_number(const std::string& word) {
  // Exactly one leading sign is skipped. For +-5 the search gives 2, so the test falls on the plus
  // and fails; an empty word fails the size check.
  std::size_t digits = word.find_first_not_of("+-") == 1 ? 1 : 0;
  return digits < word.size() && is_digit(word[digits]);
}

std::string hint(const std::string& text) {
  return "hint: " + shown_in_list(text);
}

}  // namespace

hint_rules::hint_rules(const Molvane::element_map& elements) : counting_(elements) {
  // Only the copy is changed; the caller's table keeps its real values.
  for (auto& [symbol, element] : counting_) element.electronegativity = 1.0;
}

std::vector<std::string> hint_rules::after_command(const std::vector<typed_word>& words,
                                                   const Molvane::chemical_list& chemicals) const {
  std::vector<std::string> hints;
  const auto add = [&](std::string text) {
    if (!text.empty()) hints.push_back(std::move(text));
  };
  // Carried from the formula word to the count word that follows it, since count_hint needs both.
  std::string formula;
  for (const typed_word& typed : words) {
    switch (typed.kind) {
      case word_kind::command:
        add(command_hint(typed.word));
        break;
      case word_kind::formula:
        formula = typed.word;
        add(formula_hint(formula));
        break;
      case word_kind::count:
        add(count_hint(typed.word, formula, chemicals));
        break;
      case word_kind::removed_name:
      case word_kind::react_target:
      case word_kind::react_name:
        add(name_hint(typed.word, chemicals));
        break;
      case word_kind::topic:
        break;
    }
  }
  return hints;
}

std::string hint_rules::formula_hint(const std::string& formula) const {
  // With an empty table no formula could be recognised, and every one would be reported.
  if (counting_.empty() || recognised_symbols(formula) > 0) return "";
  const std::string fixed = case_fixed(formula);
  // case_fixed can succeed without any symbol: digits alone come back unchanged, so the result is
  // counted again before it is suggested.
  if (!fixed.empty() && recognised_symbols(fixed) > 0) {
    return hint("no element symbol in '" + formula + "' (symbols are case-sensitive: " + fixed +
                ")");
  }
  return hint("no element symbol in '" + formula + "'");
}

int hint_rules::recognised_symbols(const std::string& formula) const {
  return static_cast<int>(formula_electronegativity(formula, counting_));
}

std::string hint_rules::case_fixed(const std::string& formula) const {
  std::map<std::string, std::string, std::less<>> by_lowered;
  std::size_t longest = 0;
  for (const auto& [symbol, element] : counting_) {
    // If two symbols differ only in case, emplace keeps the first.
    by_lowered.emplace(lowered(symbol), symbol);
    longest = std::max(longest, symbol.size());
  }
  // From the end: spelled[i] is the fixed text from i on, or unset when the letters there spell
  // no run of symbols. The shortest symbol that fits wins, so co2 becomes CO2 rather than Co2.
  const std::size_t n = formula.size();
  std::vector<std::string> spelled(n + 1);
  std::vector<bool> spells(n + 1, false);
  // The empty tail counts as spelled, which lets the last symbol end exactly at n.
  spells[n] = true;
  for (std::size_t i = n; i-- > 0;) {
    if (is_digit(formula[i])) {
      spells[i] = spells[i + 1];
      spelled[i] = formula[i] + spelled[i + 1];
      continue;
    }
    // A symbol is taken only if the text after it can be spelled too. With N, Na, C and Cl but no
    // A or L in the table, nacl is unset at l, gives Cl at c, is unset at a, and at n rejects N
    // and takes Na, giving NaCl.
    for (std::size_t length = 1; length <= longest && i + length <= n && !spells[i]; ++length) {
      const auto found = by_lowered.find(lowered(std::string_view(formula).substr(i, length)));
      if (found == by_lowered.end() || !spells[i + length]) continue;
      spells[i] = true;
      spelled[i] = found->second + spelled[i + length];
    }
  }
  return spells[0] ? spelled[0] : "";
}

std::string command_hint(const std::string& word) {
  if (command_for(word) != command::bad_choice) return "";
  for (const std::string_view keyword : command_words()) {
    // The first keyword near enough wins, so the order of command_words settles ties.
    if (one_edit_apart(word, keyword)) return hint("did you mean " + std::string(keyword) + "?");
  }
  return "";
}

std::string count_hint(const std::string& count_word, const std::string& formula,
                       const Molvane::chemical_list& chemicals) {
  // Comes before parse_count, so that a word that is no number gets its own message and is not
  // reported as a count below 1.
  if (!reads_as_number(count_word)) {
    return hint("the count '" + count_word + "' is not a number, so nothing was added");
  }
  if (parse_count(count_word) >= 1) return "";
  const std::string name = canonical_formula(formula);
  const auto entry = chemicals.find(name);
  // An entry that still counts 1 or more, perhaps from earlier input, is listed despite this
  // count, so the hint would be untrue.
  if (entry == nullptr || chemicals.at(entry).count >= 1) return "";
  return hint("the count '" + count_word + "' is below 1, so show does not list " + name);
}

std::string name_hint(const std::string& name, const Molvane::chemical_list& chemicals) {
  // In a react command end closes the names and is not itself one.
  if (name == "end" || chemicals.find(name) != nullptr) return "";
  const std::string stored = canonical_formula(name);
  // Speaks up only when the canonical spelling differs and is listed; a chemical absent under both
  // spellings gets no hint here.
  if (stored == name || chemicals.find(stored) == nullptr) return "";
  return hint("the list stores " + name + " as " + stored);
}

std::string dropped_hint(const std::vector<std::string>& dropped) {
  if (dropped.empty()) return "";
  std::string text = "react dropped what it was not given:";
  const std::size_t shown = std::min(dropped.size(), kDroppedShown);
  for (std::size_t i = 0; i < shown; ++i) text += (i == 0 ? " " : ", ") + dropped[i];
  // With five dropped names, three are written out and the text ends in "and 2 more".
  if (dropped.size() > shown) text += " and " + std::to_string(dropped.size() - shown) + " more";
  return hint(text);
}

}  // namespace molvane

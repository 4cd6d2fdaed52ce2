#include "hint_rules.h"

#include <algorithm>
#include <string_view>

#include "app.h"
#include "case_fix.h"
#include "explanation.h"
#include "formula.h"

namespace molvane {

namespace {

// Bytes of a word a hint quotes before it cuts the word short.
constexpr std::size_t kShownBytes = 40;
// The longest command a hint writes out again with the names put right.
constexpr std::size_t kRewrittenBytes = 200;
// Names put right that a hint lists before it says how many more there are.
constexpr std::size_t kStoredNamesShown = 3;
// A word of letters alone longer than this is more likely a name (water, carbon) than a formula
// typed in the wrong case, and gets no case fix; a word with a digit in it is taken for a formula.
constexpr std::size_t kLettersOnlyFormula = 4;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::string lowered(std::string_view text) {
  std::string low(text);
  for (char& c : low) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return low;
}

// Whether a and b are at most one edit apart: one byte changed, added, dropped, or two
// neighbours swapped.
bool one_edit_apart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (i == a.size()) return true;
  if (a.size() < b.size()) return a.substr(i) == b.substr(i + 1);
  if (a.substr(i + 1) == b.substr(i + 1)) return true;
  return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
         a.substr(i + 2) == b.substr(i + 2);
}

// A count word that strtoll reads a number from.
bool reads_as_number(const std::string& word) {
  std::size_t digits = word.find_first_not_of("+-") == 1 ? 1 : 0;
  return digits < word.size() && is_digit(word[digits]);
}

bool is_command(const std::string& word) {
  const command named = command_for(word);
  return named != command::bad_choice && named != command::none;
}

// The keyword a command word was read by: delete for deletes, react for reactX.
std::string keyword_of(const std::string& command_word) {
  for (const std::string_view keyword : command_words()) {
    if (command_word.starts_with(keyword) &&
        command_for(std::string(keyword)) == command_for(command_word)) {
      return std::string(keyword);
    }
  }
  return command_word;
}

std::string hint(const std::string& text) {
  return "hint: " + text;
}

// Whether a name the command read was not in the list as written, though its stored form was
// (for the target: the reaction missed it), so that writing it as stored would have done.
bool wants_stored_form(const typed_word& typed, const reaction_facts& reaction) {
  if (typed.stored.empty() || typed.word == "end" || is_command(typed.word)) return false;
  switch (typed.kind) {
    case word_kind::react_target:
      return reaction.reacted && !reaction.reached;
    case word_kind::react_name:
    case word_kind::removed_name:
      return !typed.listed && typed.stored_listed;
    default:
      return false;
  }
}

// Once for a command: the names it should have written as stored, and the command written so.
std::string stored_form_hint(const std::vector<typed_word>& words, const reaction_facts& reaction) {
  std::vector<const typed_word*> wrong;
  std::string rewritten;
  for (const typed_word& typed : words) {
    const bool wants = wants_stored_form(typed, reaction);
    const bool told = std::any_of(wrong.begin(), wrong.end(),
                                  [&](const typed_word* w) { return w->word == typed.word; });
    if (wants && !told) wrong.push_back(&typed);
    if (rewritten.size() <= kRewrittenBytes) {
      if (!rewritten.empty()) rewritten += ' ';
      rewritten += wants ? typed.stored : typed.word;
    }
  }
  if (wrong.empty()) return "";
  std::string text = "the list stores ";
  const std::size_t shown = std::min(wrong.size(), kStoredNamesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    text += shown_word(wrong[i]->word) + " as " + shown_word(wrong[i]->stored);
  }
  if (wrong.size() > shown) text += " and " + std::to_string(wrong.size() - shown) + " more";
  if (rewritten.size() <= kRewrittenBytes) text += "; write it so: " + rewritten;
  return hint(text);
}

// For a name read where a command word was typed instead: the first such word only.
std::string name_in_place_hint(const typed_word& typed, const std::string& command_word,
                               const reaction_facts& reaction) {
  if (typed.listed || typed.word == "end") return "";
  switch (typed.kind) {
    case word_kind::removed_name:
      return command_in_place_hint(typed.word, command_word, "a name");
    case word_kind::react_target:
      return reaction.reached ? "" : command_in_place_hint(typed.word, command_word, "a target");
    case word_kind::react_name:
      return command_in_place_hint(typed.word, command_word, "a name or end");
    default:
      return "";
  }
}

}  // namespace

hint_rules::hint_rules(const Molvane::element_map& elements) : counting_(elements) {
  for (auto& [symbol, element] : counting_) {
    element.electronegativity = 1.0;
    if (element.name.empty()) continue;
    by_name_.emplace(lowered(element.name), std::make_pair(element.name, symbol));
    longest_name_ = std::max(longest_name_, element.name.size());
  }
}

std::vector<std::string> hint_rules::after_command(const std::vector<typed_word>& words,
                                                   const reaction_facts& reaction,
                                                   const Molvane::chemical_list& chemicals) const {
  std::vector<std::string> hints;
  const auto add = [&](std::string text) {
    if (!text.empty()) hints.push_back(std::move(text));
  };
  std::string command_word;
  std::string formula;
  bool name_told = false;
  for (const typed_word& typed : words) {
    switch (typed.kind) {
      case word_kind::command:
        command_word = keyword_of(typed.word);
        add(command_hint(typed.word));
        break;
      case word_kind::formula: {
        formula = typed.word;
        const std::string in_place = command_in_place_hint(formula, command_word, "a formula");
        add(in_place.empty() ? formula_hint(formula) : in_place);
        break;
      }
      case word_kind::count: {
        const std::string in_place = command_in_place_hint(typed.word, command_word, "a count");
        add(in_place.empty() ? count_hint(typed.word, formula, chemicals)
                             : in_place + ", so nothing was added");
        break;
      }
      case word_kind::removed_name:
      case word_kind::react_target:
      case word_kind::react_name:
        if (!name_told) {
          std::string in_place = name_in_place_hint(typed, command_word, reaction);
          name_told = !in_place.empty();
          add(std::move(in_place));
        }
        break;
      case word_kind::topic:
        break;
    }
  }
  add(stored_form_hint(words, reaction));
  if (reaction.reacted && !reaction.reached && reaction.stored_target_formed_at > 0) {
    for (const typed_word& typed : words) {
      if (typed.kind != word_kind::react_target) continue;
      add(hint(stored_target_text(shown_word(typed.word), shown_word(typed.stored),
                                  reaction.stored_target_formed_at)));
    }
  }
  add(dropped_hint(reaction.dropped, reaction.dropped_count));
  return hints;
}

std::string hint_rules::formula_hint(const std::string& formula) const {
  if (counting_.empty() || formula_electronegativity(formula, counting_) > 0) return "";
  const std::string said = "no element symbol in '" + shown_word(formula) + "'";
  if (formula.size() <= longest_name_) {
    const auto named = by_name_.find(lowered(formula));
    if (named != by_name_.end()) {
      return hint(said + " (the symbol of " + named->second.first + " is " + named->second.second +
                  ")");
    }
  }
  const bool has_digit = std::any_of(formula.begin(), formula.end(), is_digit);
  if (has_digit || formula.size() <= kLettersOnlyFormula) {
    const std::optional<std::string> fixed = case_fixed(formula, counting_.symbols());
    if (fixed) return hint(said + " (symbols are case-sensitive: " + shown_word(*fixed) + ")");
  }
  return hint(said);
}

std::string command_hint(const std::string& word) {
  if (command_for(word) != command::bad_choice) return "";
  for (const std::string_view keyword : command_words()) {
    if (one_edit_apart(word, keyword)) return hint("did you mean " + std::string(keyword) + "?");
  }
  return "";
}

std::string command_in_place_hint(const std::string& word, const std::string& command_word,
                                  const char* wanted) {
  if (!is_command(word)) return "";
  return hint(shown_word(word) + " is a command; " + command_word + " wanted " + wanted + " here");
}

std::string count_hint(const std::string& count_word, const std::string& formula,
                       const Molvane::chemical_list& chemicals) {
  if (!reads_as_number(count_word)) {
    return hint("the count '" + shown_word(count_word) + "' is not a number, so nothing was added");
  }
  if (parse_count(count_word) >= 1) return "";
  const std::string name = canonical_formula(formula);
  const auto entry = chemicals.find(name);
  if (entry == nullptr || chemicals.at(entry).count >= 1) return "";
  return hint("the count '" + shown_word(count_word) + "' is below 1, so show does not list " +
              shown_word(name));
}

std::string dropped_hint(const std::vector<std::string>& first_few, std::size_t count) {
  if (count == 0) return "";
  std::string text = "react dropped what it was not given:";
  for (std::size_t i = 0; i < first_few.size(); ++i) {
    text += (i == 0 ? " " : ", ") + shown_word(first_few[i]);
  }
  if (count > first_few.size())
    text += " and " + std::to_string(count - first_few.size()) + " more";
  return hint(text);
}

std::string shown_word(const std::string& word) {
  if (word.size() <= kShownBytes) return word;
  // Cut before a byte that begins a character, not inside one.
  std::size_t cut = kShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(word[cut]) & 0xc0) == 0x80) --cut;
  return word.substr(0, cut) + "...";
}

}  // namespace molvane

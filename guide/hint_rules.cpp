#include "hint_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unordered_set>

#include "app.h"
#include "case_fix.h"
#include "explanation.h"
#include "formula.h"
#include "model_words.h"

namespace molvane {

namespace {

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

// A count word that is a number and nothing else.
bool is_whole_number(const std::string& word) {
  const std::size_t digits = word.empty() || (word[0] != '+' && word[0] != '-') ? 0 : 1;
  return digits < word.size() && word.find_first_not_of("0123456789", digits) == std::string::npos;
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

// The marks around the command a hint proposes; unmarked_hint takes them out. shown_word writes
// these bytes of a word as ^^ and ^_, so only a command of raw words could hold them, and such a
// command goes unmarked.
constexpr char kCommandBegins = '\x1e';
constexpr char kCommandEnds = '\x1f';

// A command as a hint writes it, marked as the one it proposes when it runs as written: none of
// its words cut short or escaped (whole), none holding a mark.
std::string proposed(const std::string& command, bool whole = true) {
  if (!whole || command.find_first_of("\x1e\x1f") != std::string::npos) return command;
  return kCommandBegins + command + kCommandEnds;
}

// Whether a word shows in a hint as it is.
bool shown_whole(const std::string& word) {
  return shown_word(word) == word;
}

bool is_name(word_kind kind) {
  return kind == word_kind::removed_name || kind == word_kind::react_target ||
         kind == word_kind::react_name;
}

// Whether a name the command read was not in the list as written, though the list's form of it
// was (for the target: the reaction missed it), so that writing it so would have done.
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

// The entry an input added or merged into, as the list writes it.
std::string entry_name(const typed_word& formula) {
  return shown_word(formula.stored.empty() ? formula.word : formula.stored);
}

// How to take back what an input added: remove takes a new entry away whole; an entry merged
// into keeps what it had.
std::string taking_back(const typed_word& formula) {
  if (formula.listed) return "";
  const std::string& name = formula.stored.empty() ? formula.word : formula.stored;
  return "; " + proposed("remove " + entry_name(formula), shown_whole(name)) + " takes it back";
}

// The next bytes of text from i as one character: its code and length, or length 0 for a byte
// that begins no character of UTF-8.
std::pair<std::uint32_t, std::size_t> character_at(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xf0 && lead <= 0xf4 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc2 ? 2 : 0;
  if (length == 0 || lead > 0xf4 || i + length > text.size()) return {0, 0};
  std::uint32_t code = lead & (0x7f >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return {0, 0};
    code = code << 6 | (byte(i + k) & 0x3f);
  }
  const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return {0, 0};
  return {code, length};
}

bool is_direction_control(std::uint32_t code) {
  return code == 0x061c || code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
         (code >= 0x2066 && code <= 0x2069);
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

bool hint_rules::has_symbol(const std::string& word) const {
  return counting_.empty() || formula_electronegativity(word, counting_) > 0;
}

std::vector<std::string> hint_rules::after_command(const std::vector<typed_word>& words,
                                                   const reaction_facts& reaction,
                                                   const Molvane::chemical_list& chemicals,
                                                   const std::string& previous_command) const {
  std::vector<std::string> hints;
  const auto add = [&](std::string text) {
    if (!text.empty()) hints.push_back(std::move(text));
  };
  std::string command_word;
  const typed_word* formula = nullptr;
  bool name_told = false;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const typed_word& typed = words[i];
    switch (typed.kind) {
      case word_kind::command: {
        command_word = keyword_of(typed.word);
        std::string near = command_hint(typed.word);
        // A formula where a command was wanted, right after an input: input takes one each.
        if (near.empty() && command_for(typed.word) == command::bad_choice &&
            command_for(previous_command) == command::input && !counting_.empty() &&
            has_symbol(typed.word)) {
          near = hint(
              "input takes one formula and one count; for " + shown_word(typed.word) +
              ", type: " + proposed("input " + shown_word(typed.word), shown_whole(typed.word)) +
              " and its count");
        }
        add(std::move(near));
        break;
      }
      case word_kind::formula: {
        formula = &typed;
        const typed_word* count = i + 1 < words.size() ? &words[i + 1] : nullptr;
        // The count typed first: a number where the formula belongs, a formula after it.
        if (count != nullptr && is_whole_number(typed.word) && !reads_as_number(count->word) &&
            !counting_.empty() && has_symbol(count->word) && !is_command(count->word)) {
          add(hint("input takes the formula first, then the count: " +
                   proposed("input " + shown_word(count->word) + " " + shown_word(typed.word),
                            shown_whole(count->word) && shown_whole(typed.word)) +
                   (typed.listed
                        ? ""
                        : " (remove " + entry_name(typed) + " takes back what it added)")));
          ++i;
          break;
        }
        const std::string in_place = command_in_place_hint(typed.word, command_word, "a formula");
        add(in_place.empty() ? formula_hint(typed.word) : in_place);
        if (!counting_.empty() && !has_symbol(typed.word)) {
          add(hint("'" + shown_word(typed.word) + "' went into the list as " + entry_name(typed) +
                   ", with the value 0" + taking_back(typed)));
        }
        break;
      }
      case word_kind::count: {
        const std::string in_place = command_in_place_hint(typed.word, command_word, "a count");
        if (formula == nullptr) break;
        add(in_place.empty() ? count_hint(typed.word, *formula, chemicals)
                             : in_place + ", so " + entry_name(*formula) +
                                   " was added with count 0" + taking_back(*formula));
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
  add(symbol_less_name_hint(words, reaction));
  add(stored_form_hint(words, reaction, chemicals));
  if (reaction.reacted && !reaction.reached && reaction.stored_target_formed_at > 0) {
    for (const typed_word& typed : words) {
      if (typed.kind != word_kind::react_target || !has_symbol(typed.word)) continue;
      add(hint(shown_word(typed.stored) + " was formed at formation " +
               std::to_string(reaction.stored_target_formed_at) + ": a target written " +
               shown_word(typed.stored) + " is reached there"));
    }
  }
  add(dropped_hint(reaction.dropped, reaction.dropped_count));
  return hints;
}

std::string hint_rules::formula_hint(const std::string& formula) const {
  if (counting_.empty() || has_symbol(formula)) return "";
  const std::string said = "no element symbol in '" + shown_word(formula) + "'";
  if (formula.size() <= longest_name_) {
    const auto named = by_name_.find(lowered(formula));
    if (named != by_name_.end()) {
      return hint(said + " (the symbol of " + shown_word(named->second.first) + " is " +
                  shown_word(named->second.second) + ")");
    }
  }
  const std::string_view common = common_formula(formula);
  if (!common.empty()) {
    const std::string listed = list_form(std::string(common));
    return hint(said + " (" + lowered(formula) + " is " + std::string(common) +
                (listed == common ? "" : ", written " + listed + " in the list") + ")");
  }
  const bool has_digit = std::any_of(formula.begin(), formula.end(), is_digit);
  if (has_digit || formula.size() <= kLettersOnlyFormula) {
    const std::optional<std::string> fixed = case_fixed(formula, counting_.symbols());
    if (fixed) return hint(said + " (symbols are case-sensitive: " + shown_word(*fixed) + ")");
  }
  return hint(said);
}

std::string hint_rules::symbol_less_name_hint(const std::vector<typed_word>& words,
                                              const reaction_facts& reaction) const {
  if (counting_.empty()) return "";
  for (const typed_word& typed : words) {
    if (!is_name(typed.kind) || typed.listed || typed.word == "end" || is_command(typed.word) ||
        has_symbol(typed.word)) {
      continue;
    }
    std::string text = formula_hint(typed.word);
    const std::string_view common = common_formula(typed.word);
    if (typed.kind == word_kind::react_target && reaction.reacted && !common.empty()) {
      const std::string listed = list_form(std::string(common));
      text += reaction.common_target_formed_at > 0
                  ? "; " + listed + " was formed at formation " +
                        std::to_string(reaction.common_target_formed_at)
                  : "; " + listed + " was not formed";
    }
    return text;
  }
  return "";
}

std::string hint_rules::stored_form_hint(const std::vector<typed_word>& words,
                                         const reaction_facts& reaction,
                                         const Molvane::chemical_list& chemicals) const {
  std::vector<const typed_word*> wrong;
  std::unordered_set<std::string_view> told;
  std::string rewritten;
  // Whether every name of the command written so is in the list as it stands.
  bool runs = true;
  for (const typed_word& typed : words) {
    const bool wants = wants_stored_form(typed, reaction) && has_symbol(typed.word);
    if (wants && told.insert(typed.word).second) wrong.push_back(&typed);
    const std::string& written = wants ? typed.stored : typed.word;
    if ((typed.kind == word_kind::react_name || typed.kind == word_kind::removed_name) &&
        typed.word != "end" && chemicals.find(written) == nullptr) {
      runs = false;
    }
    if (rewritten.size() <= kRewrittenBytes) {
      if (!rewritten.empty()) rewritten += ' ';
      rewritten += written;
    }
  }
  if (wrong.empty()) return "";
  std::string text = "the list writes ";
  const std::size_t shown = std::min(wrong.size(), kStoredNamesShown);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) text += ", ";
    text += shown_word(wrong[i]->word) + " as " + shown_word(wrong[i]->stored);
  }
  if (wrong.size() > shown) text += " and " + std::to_string(wrong.size() - shown) + " more";
  text += " (symbols in alphabetical order)";
  if (runs && rewritten.size() <= kRewrittenBytes) text += "; type: " + proposed(rewritten);
  return hint(text);
}

std::string command_hint(const std::string& word) {
  if (command_for(word) != command::bad_choice) return "";
  const std::string low = lowered(word);
  for (const std::string_view keyword : command_words()) {
    if (one_edit_apart(low, keyword)) {
      return hint("did you mean " + proposed(std::string(keyword)) + "?");
    }
  }
  return "";
}

std::string command_in_place_hint(const std::string& word, const std::string& command_word,
                                  const char* wanted) {
  if (!is_command(word)) return "";
  return hint(shown_word(word) + " is a command; " + command_word + " wanted " + wanted + " here");
}

std::string count_hint(const std::string& count_word, const typed_word& formula,
                       const Molvane::chemical_list& chemicals) {
  const std::string quoted = "the count '" + shown_word(count_word) + "'";
  if (!reads_as_number(count_word)) {
    if (formula.listed)
      return hint(quoted + " is not a number, so 0 was added to " + entry_name(formula));
    return hint(quoted + " is not a number, so " + entry_name(formula) + " was added with count 0" +
                taking_back(formula));
  }
  // 1.5 and 3abc read as their first digits, a number past the largest count as the largest.
  const std::int32_t count = parse_count(count_word);
  if (!is_whole_number(count_word) || std::strtoll(count_word.c_str(), nullptr, 10) != count) {
    return hint(quoted + " was read as " + std::to_string(count));
  }
  if (count >= 1) return "";
  const std::string name = formula.stored.empty() ? formula.word : formula.stored;
  const auto entry = chemicals.find(name);
  if (entry == nullptr || chemicals.at(entry).count >= 1) return "";
  return hint(quoted + " is below 1, so show does not list " + shown_word(name));
}

std::string dropped_hint(const std::vector<std::string>& first_few, std::size_t count) {
  if (count == 0) return "";
  std::vector<std::string> shown;
  for (const std::string& name : first_few) shown.push_back(shown_word(name));
  return hint("react dropped what was not named among the chemicals to react: " +
              names_and_more(shown, count));
}

std::string explain_hint() {
  return hint("molvane --explain tells why each formation happened");
}

hint_line unmarked_hint(const std::string& marked) {
  const std::size_t begins = marked.find(kCommandBegins);
  const std::size_t ends =
      begins == std::string::npos ? std::string::npos : marked.find(kCommandEnds, begins);
  if (ends == std::string::npos) return {marked, ""};
  hint_line line{marked.substr(0, begins), marked.substr(begins + 1, ends - begins - 1)};
  line.text += line.command;
  line.text.append(marked, ends + 1);
  return line;
}

std::string shown_word(const std::string& word) {
  std::string shown;
  char escaped[16];
  std::size_t i = 0;
  while (i < word.size() && shown.size() < kShownBytes) {
    const auto [code, length] = character_at(word, i);
    if (length == 0) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(word[i]));
      shown += escaped;
      ++i;
      continue;
    }
    if (code < 0x20 || code == 0x7f) {
      shown += '^';
      shown += static_cast<char>(code ^ 0x40);
    } else if ((code >= 0x80 && code < 0xa0) || is_direction_control(code)) {
      std::snprintf(escaped, sizeof escaped, "<U+%04X>", static_cast<unsigned>(code));
      shown += escaped;
    } else {
      shown.append(word, i, length);
    }
    i += length;
  }
  if (i < word.size()) shown += "...";
  return shown;
}

}  // namespace molvane

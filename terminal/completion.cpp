/*
 * Works out which words could finish the one being typed. The text before the cursor is replayed
 * word by word through a small state machine, which gives the kind of word expected next. That
 * kind selects a source of candidates: command words, listed chemicals or formulas built from the
 * element table. One shared filter then keeps those that extend the partial word. Nothing is
 * remembered between calls, so each answer depends only on the arguments.
 */
#include "completion.h"

#include <algorithm>
#include <sstream>

#include "app.h"

namespace molvane {

namespace {

bool begins_with(std::string_view word, std::string_view start) {
  // substr cuts at the end of word, so a word shorter than start compares unequal, and an empty
  // start matches every word.
  return word.substr(0, start.size()) == start;
}

// The kind of the word after word, which was of the given kind.
word_kind after(word_kind kind, const std::string& word) {
  // An input command leads to a formula, a count, then a command again; react leads to a target,
  // then names until end.
  switch (kind) {
    case word_kind::command:
      switch (command_for(word)) {
        case command::input:
          return word_kind::formula;
        case command::react:
          return word_kind::react_target;
        case command::remove:
          return word_kind::removed_name;
        case command::help:
          // On one line, a blank always follows the help word, so a topic comes next.
          return word_kind::topic;
        // Words that name no command land here too, so the word after a mistyped one is completed
        // as a command.
        default:
          return word_kind::command;
      }
    case word_kind::formula:
      return word_kind::count;
    case word_kind::react_target:
      return word_kind::react_name;
    case word_kind::react_name:
      return word == "end" ? word_kind::command : word_kind::react_name;
    case word_kind::count:
    case word_kind::removed_name:
    case word_kind::topic:
      break;
  }
  return word_kind::command;
}

// Names in the list, in no particular order.
std::vector<std::string> chemical_names(const Molvane::chemical_list& chemicals) {
  std::vector<std::string> names;
  for (auto p = chemicals.front_live(); p != nullptr; p = chemicals.next_live(p)) {
    names.push_back(chemicals.at(p).name);
  }
  return names;
}

// A formula is completed at its last symbol: everything before that symbol stays as typed.
std::vector<std::string> formulas(std::string_view partial, const Molvane::element_map& elements) {
  // Steps back over trailing lowercase letters, then one capital. NaC keeps Na and offers Na plus
  // each symbol, which the filter in completions cuts to those starting NaC. After a digit, as in
  // H2, nothing is stepped over and every symbol can follow.
  std::size_t symbol_start = partial.size();
  while (symbol_start > 0 && partial[symbol_start - 1] >= 'a' && partial[symbol_start - 1] <= 'z') {
    --symbol_start;
  }
  if (symbol_start > 0 && partial[symbol_start - 1] >= 'A' && partial[symbol_start - 1] <= 'Z') {
    --symbol_start;
  }
  const std::string_view kept = partial.substr(0, symbol_start);
  std::vector<std::string> candidates;
  for (const auto& [symbol, element] : elements) {
    candidates.push_back(std::string(kept) + symbol);
  }
  return candidates;
}

}  // namespace

word_kind kind_at_cursor(word_kind awaited, std::string_view line_before) {
  std::istringstream words{std::string(line_before)};
  std::string word;
  word_kind kind = awaited;
  while (words >> word) kind = after(kind, word);
  return kind;
}

std::vector<std::string> completions(word_kind awaited, std::string_view line_before,
                                     std::string_view partial,
                                     const Molvane::chemical_list& chemicals,
                                     const Molvane::element_map& elements) {
  std::vector<std::string> candidates;
  switch (kind_at_cursor(awaited, line_before)) {
    case word_kind::command:
    case word_kind::topic:
      for (const std::string_view word : command_words()) candidates.emplace_back(word);
      break;
    case word_kind::removed_name:
    case word_kind::react_target:
      candidates = chemical_names(chemicals);
      break;
    case word_kind::react_name:
      candidates = chemical_names(chemicals);
      // Names repeat until end, so end is offered beside them; the target is a single word and
      // gets no such choice.
      candidates.push_back("end");
      break;
    case word_kind::formula:
      candidates = formulas(partial, elements);
      break;
    case word_kind::count:
      break;
  }
  std::erase_if(candidates, [&](const std::string& c) { return !begins_with(c, partial); });
  // unique drops only neighbouring repeats, so the sort has to come first.
  std::sort(candidates.begin(), candidates.end());
  candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  return candidates;
}

bool blank_after(word_kind awaited, std::string_view line_before, const std::string& completed) {
  // The kind is checked first because help can also be completed as a topic, where a blank does
  // follow.
  return kind_at_cursor(awaited, line_before) != word_kind::command ||
         command_for(completed) != command::help;
}

}  // namespace molvane

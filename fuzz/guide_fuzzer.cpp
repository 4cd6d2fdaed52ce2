// Runs the guide on a table, a list and typed commands made of the input: the table's rows (a
// symbol, then after a tab its element's name), a line "%%", the list's names, a line "%%" and the
// commands. Each command is carried out as the main loop does, followed by the hints and the
// explainer; neither may throw. Every typed word is also case-fixed on its own: the fix must take
// at most its share of trie steps, no more than one past the longest symbol per byte, and a fix it
// finds must be the word with lower-case letters raised, spelling symbols of the table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "case_fix.h"
#include "command_guide.h"
#include "explainer.h"
#include "input_sections.h"
#include "session_observers.h"
#include "session_streams.h"

namespace {

using molvane::fuzzing::lines;
using molvane::fuzzing::parts;

bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Whether fixed is word with lower-case letters raised, and reads as symbols of the table (a
// byte and the lower-case letters after it), digits between them.
bool fix_is_sound(const std::string& word, const std::string& fixed,
                  const molvane::Molvane::element_map& elements) {
  if (fixed.size() != word.size() || fixed.empty() || is_digit(fixed[0])) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (fixed[i] != word[i] && !(is_lower(word[i]) && fixed[i] == word[i] - 'a' + 'A')) {
      return false;
    }
  }
  for (std::size_t i = 0; i < fixed.size();) {
    if (is_digit(fixed[i])) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < fixed.size() && is_lower(fixed[end])) ++end;
    if (!elements.contains(fixed.substr(i, end - i))) return false;
    i = end;
  }
  return true;
}

void check_case_fix(const std::string& word, const molvane::Molvane::element_map& elements,
                    std::size_t longest_symbol) {
  std::size_t steps = 0;
  const std::optional<std::string> fixed = molvane::case_fixed(word, elements.symbols(), &steps);
  const std::size_t share = molvane::kCaseFixStepsPerByte * (word.size() + 1);
  if (steps > share + longest_symbol) std::abort();
  if (steps > (longest_symbol + 1) * word.size()) std::abort();
  if (fixed && !fix_is_sound(word, *fixed, elements)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> sections = parts(text, 3);
  molvane::Molvane simulator;
  molvane::sim = &simulator;
  molvane::Molvane::element_map elements;
  std::size_t longest_symbol = 0;
  if (sections.size() > 1) {
    for (const std::string& row : lines(sections[0])) {
      const std::size_t tab = std::min(row.find('\t'), row.size());
      const std::string symbol = row.substr(0, tab);
      molvane::Molvane::element& element = elements[symbol];
      element.symbol = symbol;
      element.name = row.substr(std::min(tab + 1, row.size()));
      element.electronegativity = static_cast<double>(symbol.size() % 5) * 0.7;
      longest_symbol = std::max(longest_symbol, symbol.size());
    }
  }
  molvane::Molvane::chemical_list chemicals;
  if (sections.size() > 2) chemicals = molvane::fuzzing::list_of(sections[1]);
  const std::string typed = molvane::fuzzing::with_short_numbers(std::string(sections.back()));

  std::istringstream words(typed);
  std::string word;
  while (words >> word) check_case_fix(word, elements, longest_symbol);

  std::size_t hints = 0;
  // A command a hint proposes is a part of its text, as the page marks it there.
  molvane::command_guide guide([&](const std::string& hint, const std::string& command) {
    if (hint.find(command) == std::string::npos) std::abort();
    ++hints;
  });
  molvane::explainer explain;
  molvane::session_observers observers;
  observers.add(&guide);
  observers.add(&explain);
  simulator.observer = &observers;
  molvane::word_watchers watchers;
  watchers.add(&guide);
  watchers.add(&explain);
  molvane::watch_words(watchers.combined());
  {
    const molvane::fuzzing::session_streams streams(typed);
    observers.session_started(chemicals, elements);
    bool quit = false;
    while (!quit && molvane::read_word(word, molvane::word_kind::command)) {
      simulator.process_menu_choice(chemicals, word, quit, elements);
      observers.command_done(chemicals);
    }
  }
  molvane::watch_words(nullptr);
  molvane::sim = nullptr;
  return 0;
}

/*
 * Two tables of cases pin down completion at the prompt: which words are offered for a partly
 * typed word, and whether a blank follows a completed one. In both, the kind of word awaited at
 * the start of the line and the words already typed decide what the cursor's position calls for.
 * Results are compared as whole vectors, so order and repeats count as well as content.
 */
#include "completion.h"

#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using completion_test = console_test;

struct completion_case {
  word_kind awaited;
  // The finished words ahead of the cursor, ending in a blank unless empty; the unfinished word
  // goes in partial.
  std::string line_before;
  std::string partial;
  std::vector<std::string> expected;
};

TEST_F(completion_test, OffersTheWordsThatFitWhereTheCursorStands) {
  // ClNa is listed twice and ahead of Cl, so the expected {"Cl", "ClNa"} shows both the merging
  // and the sorting.
  Molvane::chemical_list chemicals =
      make_list({{"ClNa", 2, 4.1}, {"Cl", 1, 3.2}, {"H2O", 0, 2.2}, {"", 0, 0}, {"ClNa", 1, 4.1}});
  const Molvane::element_map elements =
      make_elements({{"H", 2.2}, {"He", 0}, {"Hf", 1.3}, {"Cl", 3.16}, {"Na", 0.93}, {"O", 3.44}});
  // Position outweighs spelling: in "react end " the first end is taken as the target, so "e"
  // still offers end, while after "react H2O Cl ClNa end " the list is closed and "sh" offers the
  // command show.
  const std::vector<completion_case> cases = {
      {word_kind::command, "", "re", {"react", "remove"}},
      {word_kind::command,
       "",
       "",
       {"clear", "delete", "exit", "help", "info", "input", "quit", "react", "remove", "show"}},
      {word_kind::command, "", "x", {}},
      // Names from the list, once each, emptied entries left out; entries of any count.
      {word_kind::command, "remove ", "Cl", {"Cl", "ClNa"}},
      {word_kind::command, "deleteall ", "H", {"H2O"}},
      {word_kind::command, "react ", "H", {"H2O"}},
      {word_kind::command, "react H2O ", "", {"Cl", "ClNa", "H2O", "end"}},
      {word_kind::command, "react H2O Cl ClNa end ", "sh", {"show"}},
      {word_kind::command, "react end ", "e", {"end"}},
      {word_kind::command, "help ", "in", {"info", "input"}},
      {word_kind::command, "info ", "q", {"quit"}},
      // A formula is completed at its last symbol.
      {word_kind::command, "input ", "H", {"H", "He", "Hf"}},
      {word_kind::command, "input ", "NaC", {"NaCl"}},
      {word_kind::command, "input ", "H2O", {"H2O"}},
      {word_kind::command, "input ", "", {"Cl", "H", "He", "Hf", "Na", "O"}},
      {word_kind::command, "input H ", "", {}},
      {word_kind::command, "input H 2 ", "sh", {"show"}},
      {word_kind::command, "show clear ", "ex", {"exit"}},
      // Where the program is inside a command, the line goes on from there.
      {word_kind::formula, "", "N", {"Na"}},
      {word_kind::count, "", "", {}},
      {word_kind::count, "3 ", "sh", {"show"}},
      {word_kind::removed_name, "", "C", {"Cl", "ClNa"}},
      {word_kind::react_target, "", "H", {"H2O"}},
      {word_kind::react_name, "Cl ", "e", {"end"}},
      {word_kind::react_name, "end ", "in", {"info", "input"}},
      {word_kind::topic, "", "s", {"show"}},
  };
  for (const completion_case& c : cases) {
    EXPECT_EQ(completions(c.awaited, c.line_before, c.partial, chemicals, elements), c.expected)
        << "line: '" << c.line_before << c.partial << "'";
  }
}

// The word help gets no blank as a command but gets one after "help " or "remove ", where it is an
// argument.
TEST_F(completion_test, KeepsWhatEnterDoes) {
  // help and info complete without a blank, so Enter still gives the summary.
  const std::vector<std::tuple<word_kind, std::string, std::string, bool>> blanks = {
      {word_kind::command, "", "help", false}, {word_kind::command, "show ", "info", false},
      {word_kind::command, "", "input", true}, {word_kind::command, "help ", "help", true},
      {word_kind::topic, "", "info", true},    {word_kind::command, "remove ", "help", true},
  };
  for (const auto& [awaited, line_before, completed, blank] : blanks) {
    EXPECT_EQ(blank_after(awaited, line_before, completed), blank) << line_before << completed;
  }
}

}  // namespace
}  // namespace molvane::testing

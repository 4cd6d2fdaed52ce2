#include "hints.h"

#include <string>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using hints_test = console_test;

struct hint_case {
  std::vector<typed_word> words;
  std::vector<entry> listed;
  std::vector<std::string> expected;
};

constexpr word_kind kCommand = word_kind::command;
constexpr word_kind kFormula = word_kind::formula;
constexpr word_kind kCount = word_kind::count;

TEST_F(hints_test, ExplainsWhatPassedWithoutAWord) {
  const Molvane::element_map elements = make_elements(
      {{"H", 2.2}, {"He", 0}, {"C", 2.55}, {"Co", 1.88}, {"Cl", 3.16}, {"Na", 0.93}, {"O", 3.44}});
  const hint_rules rules(elements);
  const std::vector<hint_case> cases = {
      // Formulas the table recognises nothing in; the case-fixed form only when it spells symbols.
      {{{kCommand, "input"}, {kFormula, "nacl"}, {kCount, "2"}},
       {{"clna", 2, 0}},
       {"hint: no element symbol in 'nacl' (symbols are case-sensitive: NaCl)"}},
      {{{kCommand, "input"}, {kFormula, "co2"}, {kCount, "1"}},
       {{"co2", 1, 0}},
       {"hint: no element symbol in 'co2' (symbols are case-sensitive: CO2)"}},
      {{{kCommand, "input"}, {kFormula, "xyz"}, {kCount, "1"}},
       {{"xyz", 1, 0}},
       {"hint: no element symbol in 'xyz'"}},
      {{{kCommand, "input"}, {kFormula, "H2O"}, {kCount, "1"}}, {{"H2O", 1, 5.64}}, {}},
      // A lower-case letter joins the symbol before it, so Hx holds no symbol; once one symbol is
      // recognised the rest is the scan's business, not a hint's.
      {{{kCommand, "input"}, {kFormula, "Hx"}, {kCount, "1"}},
       {{"Hx", 1, 0}},
       {"hint: no element symbol in 'Hx'"}},
      {{{kCommand, "input"}, {kFormula, "HXy"}, {kCount, "1"}}, {{"HXy", 1, 2.2}}, {}},
      // Counts that add nothing the list shows.
      {{{kCommand, "input"}, {kFormula, "CO2"}, {kCount, "x"}},
       {{"CO2", 0, 0}},
       {"hint: the count 'x' is not a number, so nothing was added"}},
      {{{kCommand, "input"}, {kFormula, "OH"}, {kCount, "0"}},
       {{"HO", 0, 0}},
       {"hint: the count '0' is below 1, so show does not list HO"}},
      {{{kCommand, "input"}, {kFormula, "H"}, {kCount, "-1"}}, {{"H", 3, 2.2}}, {}},
      {{{kCommand, "input"}, {kFormula, "H"}, {kCount, "+4"}}, {{"H", 4, 2.2}}, {}},
      // Names given otherwise than the list stores them.
      {{{kCommand, "remove"}, {word_kind::removed_name, "NaCl"}},
       {{"ClNa", 1, 4.1}},
       {"hint: the list stores NaCl as ClNa"}},
      {{{kCommand, "delete"}, {word_kind::removed_name, "NaCl"}}, {}, {}},
      {{{kCommand, "remove"}, {word_kind::removed_name, "ClNa"}}, {}, {}},
      {{{kCommand, "react"},
        {word_kind::react_target, "HHO"},
        {word_kind::react_name, "HCl"},
        {word_kind::react_name, "end"}},
       {{"ClH", 1, 5.4}, {"H2O", 1, 5.64}},
       {"hint: the list stores HHO as H2O", "hint: the list stores HCl as ClH"}},
      // Command words one edit from a keyword.
      {{{kCommand, "shwo"}}, {}, {"hint: did you mean show?"}},
      {{{kCommand, "Show"}}, {}, {"hint: did you mean show?"}},
      {{{kCommand, "exits"}}, {}, {"hint: did you mean exit?"}},
      {{{kCommand, "inptu"}}, {}, {"hint: did you mean input?"}},
      {{{kCommand, "cler"}}, {}, {"hint: did you mean clear?"}},
      {{{kCommand, "shoow"}, {kCommand, "qit"}},
       {},
       {"hint: did you mean show?", "hint: did you mean quit?"}},
      {{{kCommand, "clearall"}}, {}, {}},
      {{{kCommand, "sw"}}, {}, {}},
      {{{kCommand, "show"}}, {}, {}},
      {{{kCommand, "help"}, {word_kind::topic, "shwo"}}, {}, {}},
  };
  for (const hint_case& c : cases) {
    const Molvane::chemical_list chemicals = make_list(c.listed);
    std::string typed;
    for (const typed_word& w : c.words) typed += w.word + ' ';
    EXPECT_EQ(rules.after_command(c.words, chemicals), c.expected) << "typed: " << typed;
  }
  // Without a table every formula recognises nothing, as the start-up warning said already.
  const hint_rules no_table(Molvane::element_map{});
  EXPECT_EQ(no_table.after_command({{kCommand, "input"}, {kFormula, "nacl"}, {kCount, "1"}},
                                   make_list({{"clna", 1, 0}})),
            std::vector<std::string>{});
}

TEST_F(hints_test, NamesTheFirstFewDroppedChemicals) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, ""},
      {{"ClNa"}, "hint: react dropped what it was not given: ClNa"},
      {{"A", "B", "C"}, "hint: react dropped what it was not given: A, B, C"},
      {{"A", "B", "C", "D", "E"}, "hint: react dropped what it was not given: A, B, C and 2 more"},
  };
  for (const auto& [dropped, expected] : cases) EXPECT_EQ(dropped_hint(dropped), expected);
}

}  // namespace
}  // namespace molvane::testing

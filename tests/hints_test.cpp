#include <new>
#include <string>
#include <vector>

#include "case_fix.h"
#include "command_guide.h"
#include "prompts.h"
#include "test_support.h"

namespace molvane::testing {
namespace {

// A table with element names, so that a name typed as a formula can be told its symbol.
Molvane::element_map hint_table() {
  Molvane::element_map elements = make_elements({{"H", 2.2},
                                                 {"He", 0},
                                                 {"C", 2.55},
                                                 {"Co", 1.88},
                                                 {"Cl", 3.16},
                                                 {"Na", 0.93},
                                                 {"O", 3.44},
                                                 {"Fe", 1.83},
                                                 {"W", 2.36},
                                                 {"At", 2.2},
                                                 {"Er", 1.24},
                                                 {"S", 2.58}});
  elements["Fe"].name = "Iron";
  elements["H"].name = "Hydrogen";
  return elements;
}

class hints_test : public console_test {
 protected:
  // The hints the commands typed earn, run as the main loop runs them on the list and table given.
  // outcome_explained: as beside an explainer.
  std::vector<std::string> hints_for(const std::vector<entry>& listed, const std::string& typed,
                                     Molvane::element_map elements = hint_table(),
                                     bool outcome_explained = false) {
    std::vector<std::string> shown;
    command_guide guide([&](const std::string& hint) { shown.push_back(hint); }, outcome_explained);
    Molvane::chemical_list chemicals = make_list(listed);
    simulator.observer = &guide;
    watch_words(&guide);
    guide.session_started(chemicals, elements);
    feed(typed);
    std::string word;
    bool quit = false;
    while (!quit && read_word(word, word_kind::command)) {
      simulator.process_menu_choice(chemicals, word, quit, elements);
      guide.command_done(chemicals);
    }
    watch_words(nullptr);
    simulator.observer = nullptr;
    return shown;
  }
};

struct hint_case {
  std::vector<entry> listed;
  std::string typed;
  std::vector<std::string> expected;
};

TEST_F(hints_test, ExplainsWhatPassedWithoutAWordAndNeverMisleads) {
  const std::vector<hint_case> cases = {
      // Formulas the table recognises nothing in; a case fix only where raising letters at symbol
      // starts spells symbols of the table, and the word reads as a formula.
      {{},
       "input nacl 2",
       {"hint: no element symbol in 'nacl' (symbols are case-sensitive: NaCl)"}},
      {{}, "input co2 1", {"hint: no element symbol in 'co2' (symbols are case-sensitive: CO2)"}},
      {{},
       "input h2o2 1",
       {"hint: no element symbol in 'h2o2' (symbols are case-sensitive: H2O2)"}},
      {{}, "input xyz 1", {"hint: no element symbol in 'xyz'"}},
      {{}, "input 2h 1", {"hint: no element symbol in '2h'"}},
      // W, At and Er are all in the table, but water is a name, not a formula in the wrong case.
      {{}, "input water 2", {"hint: no element symbol in 'water'"}},
      {{}, "input iron 1", {"hint: no element symbol in 'iron' (the symbol of Iron is Fe)"}},
      {{}, "input HYDROGEN 1", {}},
      {{}, "input H2O 1", {}},
      // A lower-case letter joins the symbol before it, so Hx holds no symbol; once one symbol is
      // recognised the rest is the scan's business, not a hint's.
      {{}, "input Hx 1", {"hint: no element symbol in 'Hx'"}},
      {{}, "input HXy 1", {}},
      // A command word where input wanted something else.
      {{}, "input show 1", {"hint: show is a command; input wanted a formula here"}},
      {{},
       "inputs H show",
       {"hint: show is a command; input wanted a count here, so nothing was added"}},
      // Counts that add nothing the list shows.
      {{}, "input CO2 x", {"hint: the count 'x' is not a number, so nothing was added"}},
      {{}, "input OH 0", {"hint: the count '0' is below 1, so show does not list HO"}},
      {{{"H", 4, 2.2}}, "input H -1 input H +4", {}},
      // Names given otherwise than the list stores them: once per command, with the command as it
      // should have been written.
      {{{"ClNa", 1, 4.09}},
       "remove NaCl",
       {"hint: the list stores NaCl as ClNa; write it so: remove ClNa"}},
      {{}, "delete NaCl remove ClNa", {}},
      {{}, "remove show", {"hint: show is a command; remove wanted a name here"}},
      {{{"ClH", 1, 5.36}, {"H2O", 1, 5.64}},
       "react HHO HCl end",
       {"hint: the list stores HHO as H2O, HCl as ClH; write it so: react H2O ClH end"}},
      // The salt session: the target's stored form forms at once, but the target as written never.
      {{{"Na", 2, 0.93}, {"Cl", 2, 3.16}},
       "react NaCl Na Cl end",
       {"hint: the list stores NaCl as ClNa; write it so: react ClNa Na Cl end",
        "hint: ClNa — NaCl as stored — was formed at formation 1; the target must be written as "
        "stored"}},
      {{{"Na", 2, 0.93}, {"Cl", 2, 3.16}}, "react ClNa Na Cl end", {}},
      // What react dropped, but only what the learner named in no form.
      {{{"H", 2, 2.2},
        {"O", 1, 3.44},
        {"Na", 1, 0.93},
        {"Cl", 1, 3.16},
        {"He", 1, 0},
        {"S", 1, 2.58}},
       "react H2O H O end",
       {"hint: react dropped what it was not given: Na, Cl, He and 1 more"}},
      {{{"ClNa", 1, 4.09}, {"H", 2, 2.2}, {"O", 1, 3.44}},
       "react H2O NaCl H O end",
       {"hint: the list stores NaCl as ClNa; write it so: react H2O ClNa H O end"}},
      {{{"H", 2, 2.2}, {"O", 1, 3.44}},
       "react H2O H O show end",
       {"hint: show is a command; react wanted a name or end here"}},
      // Command words one edit from a keyword.
      {{}, "shwo", {"hint: did you mean show?"}},
      {{}, "Show", {"hint: did you mean show?"}},
      {{}, "exits", {"hint: did you mean exit?"}},
      {{}, "inptu", {"hint: did you mean input?"}},
      {{}, "cler", {"hint: did you mean clear?"}},
      {{}, "shoow qit", {"hint: did you mean show?", "hint: did you mean quit?"}},
      {{}, "clearall sw show", {}},
      {{}, "help shwo", {}},
      // A long word is quoted cut short.
      {{},
       "input h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2 1",
       {"hint: no element symbol in 'h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2...' (symbols are "
        "case-sensitive: H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2...)"}},
  };
  for (const hint_case& c : cases) {
    EXPECT_EQ(hints_for(c.listed, c.typed), c.expected) << "typed: " << c.typed;
  }
  // Without a table every formula recognises nothing, as the start-up warning said already.
  EXPECT_EQ(hints_for({}, "input nacl 1", Molvane::element_map{}), std::vector<std::string>{});
}

TEST_F(hints_test, LeaveWhenTheStoredTargetFormedToAnExplainer) {
  const std::vector<entry> salt = {{"Na", 2, 0.93}, {"Cl", 2, 3.16}};
  EXPECT_EQ(hints_for(salt, "react NaCl Na Cl end", hint_table(), true),
            std::vector<std::string>{
                "hint: the list stores NaCl as ClNa; write it so: react ClNa Na Cl end"});
}

TEST_F(hints_test, AHintThatCannotBeShownIsLeftUnsaid) {
  Molvane::element_map elements = hint_table();
  Molvane::chemical_list chemicals;
  command_guide guide([](const std::string&) { throw std::bad_alloc(); });
  guide.session_started(chemicals, elements);
  guide.word_read(word_kind::command, "shwo");
  EXPECT_NO_THROW(guide.command_done(chemicals));
}

// Trie steps of the case fix of word, and whether it found one.
std::size_t case_fix_steps(const std::string& word, const Molvane::element_map& elements,
                           bool& found) {
  std::size_t steps = 0;
  found = case_fixed(word, elements.symbols(), &steps).has_value();
  return steps;
}

TEST_F(hints_test, CaseFixCostsTheWordsLength) {
  Molvane::element_map shipped;
  ASSERT_EQ(load_element_table(MOLVANE_SHIPPED_ELEMENTS, shipped).result,
            table_report::outcome::loaded);
  const std::size_t n = 200000;
  std::string digits(n, '0');
  digits[0] = 'h';
  for (const std::string& word : {std::string(n, 'n'), std::string(n, 'c'), digits, [&] {
                                    std::string w;
                                    while (w.size() < n) w += "nacl2co";
                                    return w;
                                  }()}) {
    bool found = false;
    // A symbol of the shipped table has at most two letters: at most three trie steps a byte.
    EXPECT_LE(case_fix_steps(word, shipped, found), 3 * word.size()) << word.substr(0, 8);
    EXPECT_TRUE(found) << word.substr(0, 8);
  }
  // Symbols sharing a long beginning (A, Aa, Aaa, ...) would make it cost the word's length times
  // theirs; it gives up at its share of steps instead.
  Molvane::element_map nested;
  std::string symbol = "A";
  for (int i = 0; i < 1000; ++i, symbol += 'a') nested[symbol].electronegativity = 1;
  bool found = true;
  const std::string word = std::string(100000, 'a') + 'b';
  EXPECT_LE(case_fix_steps(word, nested, found), kCaseFixStepsPerByte * (word.size() + 1) + 1000);
  EXPECT_FALSE(found);
  EXPECT_EQ(case_fixed("aaab", nested.symbols()), std::nullopt);
  EXPECT_EQ(case_fixed("aaa", nested.symbols()), "AAA");
}

TEST(LinePrompts, ShowTheProgramsPromptOrSayWhatTheCommandWaitsFor) {
  EXPECT_EQ(continuation_prompt(word_kind::removed_name), "remove: name> ");
  EXPECT_EQ(continuation_prompt(word_kind::react_name), "react: more names, or end> ");
  EXPECT_EQ(continuation_prompt(word_kind::topic), "help: topic> ");
  EXPECT_EQ(continuation_prompt(word_kind::command), "");
  line_prompts prompts;
  // The program's prompt, again after an empty line; the guide's where the program gave none.
  EXPECT_EQ(prompts.next("molvane> ", word_kind::command), "molvane> ");
  EXPECT_EQ(prompts.next("", word_kind::command), "molvane> ");
  EXPECT_EQ(prompts.next("", word_kind::react_target), "react: target> ");
  EXPECT_EQ(prompts.next("input> ", word_kind::formula), "input> ");
  EXPECT_EQ(prompts.next("", word_kind::formula), "input> ");
  EXPECT_EQ(prompts.next("", word_kind::count), "input: count> ");
}

}  // namespace
}  // namespace molvane::testing

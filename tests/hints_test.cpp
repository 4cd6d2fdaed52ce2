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
    proposed.clear();
    command_guide guide(
        [&](const std::string& hint, const std::string& command) {
          shown.push_back(hint);
          proposed.push_back(command);
        },
        outcome_explained);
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

  // The command each hint of the last hints_for proposed, empty for none.
  std::vector<std::string> proposed;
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
       {"hint: no element symbol in 'nacl' (symbols are case-sensitive: NaCl)",
        "hint: 'nacl' went into the list as clna, with the value 0; remove clna takes it back"}},
      {{},
       "input co2 1",
       {"hint: no element symbol in 'co2' (symbols are case-sensitive: CO2)",
        "hint: 'co2' went into the list as co2, with the value 0; remove co2 takes it back"}},
      {{},
       "input h2o2 1",
       {"hint: no element symbol in 'h2o2' (symbols are case-sensitive: H2O2)",
        "hint: 'h2o2' went into the list as h2o2, with the value 0; remove h2o2 takes it back"}},
      {{},
       "input xyz 1",
       {"hint: no element symbol in 'xyz'",
        "hint: 'xyz' went into the list as xyz, with the value 0; remove xyz takes it back"}},
      // Added to an entry already listed: remove would take more than this input added.
      {{{"xyz", 2, 0}},
       "input xyz 1",
       {"hint: no element symbol in 'xyz'",
        "hint: 'xyz' went into the list as xyz, with the value 0"}},
      {{},
       "input 2h 1",
       {"hint: no element symbol in '2h'",
        "hint: '2h' went into the list as 2h, with the value 0; remove 2h takes it back"}},
      // W, At and Er are all in the table, but water is a name, not a formula in the wrong case;
      // it is a common name, though, and told its formula.
      {{},
       "input water 2",
       {"hint: no element symbol in 'water' (water is H2O)",
        "hint: 'water' went into the list as aewrt, with the value 0; remove aewrt takes it back"}},
      {{},
       "input Salt 2",
       {"hint: no element symbol in 'Salt' (salt is NaCl, written ClNa in the list)",
        "hint: 'Salt' went into the list as Salt, with the value 0; remove Salt takes it back"}},
      {{},
       "input iron 1",
       {"hint: no element symbol in 'iron' (the symbol of Iron is Fe)",
        "hint: 'iron' went into the list as iron, with the value 0; remove iron takes it back"}},
      {{}, "input HYDROGEN 1", {}},
      {{}, "input H2O 1", {}},
      // A lower-case letter joins the symbol before it, so Hx holds no symbol; once one symbol is
      // recognised the rest is the scan's business, not a hint's.
      {{},
       "input Hx 1",
       {"hint: no element symbol in 'Hx'",
        "hint: 'Hx' went into the list as Hx, with the value 0; remove Hx takes it back"}},
      {{}, "input HXy 1", {}},
      // A command word where input wanted something else.
      {{},
       "input show 1",
       {"hint: show is a command; input wanted a formula here",
        "hint: 'show' went into the list as owsh, with the value 0; remove owsh takes it back"}},
      {{},
       "inputs H show",
       {"hint: show is a command; input wanted a count here, so H was added with count 0; remove "
        "H takes it back"}},
      // Counts that are not what input read, or add nothing the list shows.
      {{},
       "input CO2 x",
       {"hint: the count 'x' is not a number, so CO2 was added with count 0; remove CO2 takes it "
        "back"}},
      {{{"Na", 2, 0.93}},
       "input Na x",
       {"hint: the count 'x' is not a number, so 0 was added to Na"}},
      {{}, "input CO2 1.5", {"hint: the count '1.5' was read as 1"}},
      {{}, "input CO2 3abc", {"hint: the count '3abc' was read as 3"}},
      {{}, "input CO2 99999999999", {"hint: the count '99999999999' was read as 2147483647"}},
      {{}, "input CO2 +3 input H 007", {}},
      // The count first, and two chemicals given to one input.
      {{},
       "input 2 Na",
       {"hint: input takes the formula first, then the count: input Na 2 (remove 2 takes back "
        "what it added)"}},
      {{},
       "input H 2 O 1",
       {"hint: input takes one formula and one count; for O, type: input O and its count"}},
      {{}, "show O", {}},
      {{}, "input OH 0", {"hint: the count '0' is below 1, so show does not list HO"}},
      {{{"H", 4, 2.2}}, "input H -1 input H +4", {}},
      // Names given otherwise than the list stores them: once per command, with the command as it
      // should have been written.
      {{{"ClNa", 1, 4.09}},
       "remove NaCl",
       {"hint: the list writes NaCl as ClNa (symbols in alphabetical order); type: remove ClNa"}},
      {{}, "delete NaCl remove ClNa", {}},
      {{}, "remove show", {"hint: show is a command; remove wanted a name here"}},
      {{{"ClH", 1, 5.36}, {"H2O", 1, 5.64}},
       "react HHO HCl end",
       {"hint: the list writes HHO as H2O, HCl as ClH (symbols in alphabetical order)",
        "hint: react dropped what was not named among the chemicals to react: ClH, H2O"}},
      // A name with no element symbol is never written otherwise: water is no scrambled aewrt.
      {{{"aewrt", 1, 0}, {"H", 2, 2.2}},
       "react H2O water H end",
       {"hint: no element symbol in 'water' (water is H2O)",
        "hint: react dropped what was not named among the chemicals to react: aewrt"}},
      {{{"aewrt", 1, 0}}, "remove water", {"hint: no element symbol in 'water' (water is H2O)"}},
      // The salt session: the target's stored form forms at once, but the target as written never.
      {{{"Na", 2, 0.93}, {"Cl", 2, 3.16}},
       "react NaCl Na Cl end",
       {"hint: the list writes NaCl as ClNa (symbols in alphabetical order); type: react ClNa Na "
        "Cl end",
        "hint: ClNa was formed at formation 1: a target written ClNa is reached there"}},
      // Na is not in the list: the command written otherwise could not run either.
      {{{"Cl", 2, 3.16}},
       "react NaCl Na Cl end",
       {"hint: the list writes NaCl as ClNa (symbols in alphabetical order)"}},
      {{{"Na", 2, 0.93}, {"Cl", 2, 3.16}}, "react ClNa Na Cl end", {}},
      // What react dropped: the same chemicals as the explanation names.
      {{{"H", 2, 2.2},
        {"O", 1, 3.44},
        {"Na", 1, 0.93},
        {"Cl", 1, 3.16},
        {"He", 1, 0},
        {"S", 1, 2.58}},
       "react H2O H O end",
       {"hint: react dropped what was not named among the chemicals to react: Na, Cl, He, and 1 "
        "more (4 in all)"}},
      {{{"ClNa", 1, 4.09}, {"H", 2, 2.2}, {"O", 1, 3.44}},
       "react H2O NaCl H O end",
       {"hint: the list writes NaCl as ClNa (symbols in alphabetical order)",
        "hint: react dropped what was not named among the chemicals to react: ClNa"}},
      {{{"H", 2, 2.2}, {"O", 1, 3.44}},
       "react H2O H O show end",
       {"hint: show is a command; react wanted a name or end here"}},
      // Command words one edit from a keyword.
      {{}, "shwo", {"hint: did you mean show?"}},
      {{},
       "Show SHOW sHoW",
       {"hint: did you mean show?", "hint: did you mean show?", "hint: did you mean show?"}},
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
        "case-sensitive: H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2H2...)",
        "hint: 'h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2h2...' went into the list as h52, with the "
        "value 0; remove h52 takes it back"}},
  };
  for (const hint_case& c : cases) {
    EXPECT_EQ(hints_for(c.listed, c.typed), c.expected) << "typed: " << c.typed;
  }
  // Without a table every formula recognises nothing, as the start-up warning said already.
  EXPECT_EQ(hints_for({}, "input nacl 1", Molvane::element_map{}), std::vector<std::string>{});
}

TEST_F(hints_test, QuotesTheTablesNamesAndSymbolsShortAndEscaped) {
  Molvane::element_map elements = hint_table();
  elements["X\x1b]2;pwned\x07"].name = "Title\xc2\x9b\xe2\x80\xae";
  const std::string long_name = "Long" + std::string(300000, 'g');
  elements["Q" + std::string(1000000, 'q')].name = long_name;
  EXPECT_EQ(hints_for({}, "input title\xc2\x9b\xe2\x80\xae 1", elements).front(),
            "hint: no element symbol in 'title<U+009B><U+202E>' (the symbol of "
            "Title<U+009B><U+202E> is X^[]2;pwned^G)");
  EXPECT_EQ(hints_for({}, "input \xff\x80x 1", elements).front(),
            "hint: no element symbol in '\\xFF\\x80x'");
  for (const std::string& hint : hints_for({}, "input l" + long_name.substr(1) + " 1", elements)) {
    EXPECT_LE(hint.size(), 200u) << hint.substr(0, 80);
  }
}

// The command a hint proposes is the one its text shows, and only one that runs as shown.
TEST_F(hints_test, ProposeTheCommandTheirTextShowsWhereItRunsAsShown) {
  const std::vector<entry> salt = {{"Na", 2, 0.93}, {"Cl", 2, 3.16}};
  // Its letters in order with their counts are longer than a hint shows.
  const std::string cut = "abacadaeafagahaiajakalamanaoapaqarasatauavawaxayaz";
  const std::vector<hint_case> cases = {
      {{}, "shwo", {"show"}},
      {{}, "input nacl 2", {"", "remove clna"}},
      {{}, "input 2 Na", {"input Na 2"}},
      {{}, "input Na 2 O", {"input O"}},
      {salt, "react NaCl Na Cl end", {"react ClNa Na Cl end", ""}},
      {{}, "help", {}},
      // Cut short or escaped, a name would not run as shown: no command.
      {{}, "input " + cut + " 1", {"", ""}},
      {{}, "input na\x01 1", {"", ""}},
  };
  for (const hint_case& c : cases) {
    const std::vector<std::string> hints = hints_for(c.listed, c.typed);
    EXPECT_EQ(proposed, c.expected) << "typed: " << c.typed;
    for (std::size_t i = 0; i < hints.size() && i < proposed.size(); ++i) {
      EXPECT_NE(hints[i].find(proposed[i]), std::string::npos) << hints[i];
      EXPECT_EQ(hints[i].find_first_of("\x1e\x1f"), std::string::npos) << hints[i];
    }
  }
}

TEST_F(hints_test, LeaveWhenTheStoredTargetFormedToAnExplainer) {
  const std::vector<entry> salt = {{"Na", 2, 0.93}, {"Cl", 2, 3.16}};
  EXPECT_EQ(hints_for(salt, "react NaCl Na Cl end", hint_table(), true),
            std::vector<std::string>{"hint: the list writes NaCl as ClNa (symbols in alphabetical "
                                     "order); type: react ClNa Na Cl end"});
}

TEST_F(hints_test, AHintThatCannotBeShownIsLeftUnsaid) {
  Molvane::element_map elements = hint_table();
  Molvane::chemical_list chemicals;
  command_guide guide([](const std::string&, const std::string&) { throw std::bad_alloc(); });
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

#include "explanation.h"

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "bonding.h"
#include "explainer.h"
#include "number_text.h"
#include "test_support.h"

namespace molvane::testing {
namespace {

TEST(NumberText, WritesNumbersAsThePagesScriptDoes) {
  // Expected texts as the page's script gives them (value: two decimals when six significant
  // digits say no more; difference: six significant digits). Ties at the last digit go up there,
  // where the C library rounds them to even.
  struct number_case {
    double x;
    const char* value;
    const char* difference;
  };
  const std::vector<number_case> cases = {
      {2.2 + 3.44, "5.64", "5.64"},
      {3.44 - 2.2, "1.24", "1.24"},
      {0, "0.00", "0"},
      {-0.0, "0.00", "0"},
      {8.25, "8.25", "8.25"},
      {33.8, "33.80", "33.8"},
      {0.125, "0.125", "0.125"},
      {2.675, "2.675", "2.675"},
      {123456.5, "123457", "123457"},
      {1234565000, "1234570000", "1234570000"},
      {12345.125, "12345.1", "12345.1"},
      {1e-7, "1e-7", "1e-7"},
      {0.0000015, "0.0000015", "0.0000015"},
      {-0.001, "-0.001", "-0.001"},
      {1e21, "1e+21", "1e+21"},
      {123456789012345680000.0, "123457000000000000000", "123457000000000000000"},
      {1.7976931348623157e308, "1.79769e+308", "1.79769e+308"},
      {0.1 + 0.2, "0.30", "0.3"},
      {2.0, "2.00", "2"},
  };
  for (const number_case& c : cases) {
    EXPECT_EQ(value_text(c.x), c.value) << c.x;
    EXPECT_EQ(difference_text(c.x), c.difference) << c.x;
  }
  // The script's String(x), the shortest digits that read back: at a power of two printf's
  // nearest digits may not, where a neighbour does.
  const std::vector<std::pair<double, const char*>> shortest = {
      {std::ldexp(1.0, -1017), "7.120236347223045e-307"},
      {std::ldexp(1.0, -808), "5.858190679279809e-244"},
      {123e-20, "1.23e-18"},
      {0.000001, "0.000001"},
      {1.5e-7, "1.5e-7"},
      {9007199254740992.0, "9007199254740992"},
  };
  for (const auto& [x, text] : shortest) EXPECT_EQ(script_number(x), text) << x;
  EXPECT_EQ(value_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(difference_text(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(grouped(0), "0");
  EXPECT_EQ(grouped(999), "999");
  EXPECT_EQ(grouped(1000), "1,000");
  EXPECT_EQ(grouped(-1234567), "-1,234,567");
  EXPECT_EQ(counted(1, "pair", "pairs"), "1 pair");
  EXPECT_EQ(counted(100000, "pair", "pairs"), "100,000 pairs");
}

TEST(NumberText, GivesEachValueItsOwnTextWhateverCameBefore) {
  // Texts are remembered by value, a few at a time: many values, in two orders, and a value's
  // text and its difference text asked for one after the other, each give the value's own text.
  struct hundredths {
    int n;
    std::string value;
    std::string difference;
  };
  std::vector<hundredths> cases;
  for (int n = 1; n < 1000; ++n) {
    const std::string fraction = std::to_string(100 + n % 100).substr(1);
    std::string difference = std::to_string(n / 100) + "." + fraction;
    while (difference.back() == '0') difference.pop_back();
    if (difference.back() == '.') difference.pop_back();
    cases.push_back({n, std::to_string(n / 100) + "." + fraction, difference});
  }
  for (const hundredths& c : cases) EXPECT_EQ(value_text(c.n / 100.0), c.value) << c.n;
  for (auto c = cases.rbegin(); c != cases.rend(); ++c) {
    EXPECT_EQ(difference_text(c->n / 100.0), c->difference) << c->n;
    EXPECT_EQ(value_text(c->n / 100.0), c->value) << c->n;
  }
}

TEST(Explanation, TellsTheOutcomeAsThePanelDoes) {
  EXPECT_EQ(outcome_text("H2O", true, 3), "Target H2O reached after 3 formations.");
  EXPECT_EQ(outcome_text("H2", true, 0), "Target H2 was already in the list.");
  EXPECT_EQ(outcome_text("NaCl", false, 1),
            "unable to react: the list is back to the chemicals named (1 formation did not form "
            "NaCl).");
  EXPECT_EQ(back_text({{"Na", 2}, {"Cl", 2}}, 2, {}), "Back in the list: Na 2, Cl 2.");
  EXPECT_EQ(back_text({{"A", 1}}, 1021, {}),
            "Back in the list: A 1, and 1,020 more (1,021 in all).");
  EXPECT_EQ(back_text({}, 0, {}), "No chemical was named: the list is empty.");
  // Names given that the list did not hold are named as absent, never as no name at all.
  EXPECT_EQ(back_text({}, 0, {{"H", "O"}, 2}),
            "None of the chemicals named was in the list, so it is empty. Not in the list: H, O.");
  EXPECT_EQ(back_text({{"Na", 2}}, 1, {{"Q"}, 30}),
            "Back in the list: Na 2. Not in the list: Q, and 29 more (30 in all).");
  EXPECT_EQ(dropped_text({}, 0), "No chemical was dropped: every entry of the list was named.");
  EXPECT_EQ(dropped_text({"Xe", "He"}, 5),
            "Dropped from the list, not named among the chemicals to react: Xe, He, and 3 more (5 "
            "in all).");
  EXPECT_EQ(stored_target_text("NaCl", "ClNa", 1, "react ClNa Na Cl end"),
            "The list writes a formula with its symbols in alphabetical order: NaCl is kept as "
            "ClNa, and ClNa was formed at formation 1. To reach it, type: react ClNa Na Cl end");
}

// While a reaction holds the table steady, each reactant's side of the line is remembered by its
// place in the list: a place that holds another chemical, the same name at another value, or the
// same chemical under a table changed since, must each be written afresh.
using explainer_test = console_test;

TEST_F(explainer_test, WritesEachFormationAsAfreshWhileTheTableIsHeldSteady) {
  struct side_case {
    std::string first;
    double first_value;
    std::uint32_t first_place;
    std::string partner;
    double partner_value;
    std::uint32_t partner_place;
  };
  const std::vector<side_case> cases = {
      {"HO", 5.64, 0, "O", 3.44, 1},  {"H", 2.2, 0, "O", 3.44, 1},
      {"H", 2.2, 0, "O", 3.44, 1},    {"H2", 2.2, 0, "O", 3.44, 1},
      {"HO", 5.0, 0, "O", 3.5, 1},    {"C", 2.55, 64, "HO", 5.64, 1},
      {"CS", 5.13, 0, "H", 2.2, 128}, {"CS", 5.13, 0, "CS", 5.13, 64},
      {"H2", 2.2, 65, "O", 3.44, 1},  {"Xe", 2.6, 65, "HOCS", 10.77, 129},
      {"HO", 5.64, 0, "O", 3.44, 1},
  };
  const std::vector<passed_over_pair> none;
  const auto items = [&](const Molvane::element_map& elements, bool steady) {
    std::vector<std::string> written;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const side_case& c = cases[i];
      const formation step = {"polar covalent",
                              {c.first, c.first_value, c.first_place, 1, 0, true},
                              {c.partner, c.partner_value, c.partner_place, 1, 0, true},
                              {"P", 1.0, 7, 0, 1, true},
                              std::fabs(c.first_value - c.partner_value),
                              none,
                              0};
      if (steady) {
        const steady_elements held(elements);
        written.push_back(formation_item(static_cast<long long>(i) + 1, step, false, elements));
      } else {
        written.push_back(formation_item(static_cast<long long>(i) + 1, step, false, elements));
      }
    }
    return written;
  };
  Molvane::element_map elements =
      make_elements({{"H", 2.2}, {"O", 3.44}, {"C", 2.55}, {"S", 2.58}, {"Xe", 2.6}});
  const std::vector<std::string> afresh = items(elements, false);
  {
    // One era for all of them, as one reaction holds the table.
    const steady_elements held(elements);
    EXPECT_EQ(items(elements, false), afresh);
  }
  // The same table object with other values, held steady again.
  elements = make_elements({{"H", 2.1}, {"O", 3.5}, {"C", 2.5}, {"Xe", 2.6}});
  const std::vector<std::string> changed = items(elements, false);
  EXPECT_NE(changed, afresh);
  EXPECT_EQ(items(elements, true), changed);
}

// Where the model's scan leaves part of a formula uncounted (a digit inside it, a symbol the table
// lacks), the notes say so: with the product's parts, or once for the reactants, which show theirs.
TEST_F(explainer_test, SaysWhereTheScanLeftPartOfAFormulaUncounted) {
  struct scan_case {
    const char* first;
    double first_value;
    const char* product;
    double product_value;
    const char* said;  // the sentence on the scan, or empty for none
  };
  const std::vector<scan_case> cases = {
      {"HO", 5.64, "H2O", 2.2,
       "H2O (sum 2.20 = H 2.20, the rest not counted): this model's scan of a formula stops at a "
       "digit inside it, or at a symbol the table does not hold."},
      {"HQO", 2.2, "HO", 5.64,
       "The rest is not counted: this model's scan of a formula stops at a digit inside it, or at "
       "a symbol the table does not hold."},
      {"HO", 5.64, "H3O", 5.64, ""},
      {"H2O", 7.0, "CH", 4.75, ""},
  };
  const Molvane::element_map elements = make_elements({{"H", 2.2}, {"O", 3.44}, {"C", 2.55}});
  const std::vector<passed_over_pair> none;
  for (const scan_case& c : cases) {
    const formation step = {"polar covalent",
                            {c.first, c.first_value, 0, 1, 0, true},
                            {"C", 2.55, 1, 1, 0, true},
                            {c.product, c.product_value, 2, 0, 1, true},
                            c.first_value - 2.55,
                            none,
                            0};
    const std::string notes = formation_notes(step, elements);
    const std::string item = formation_item(1, step, false, elements);
    const std::string said = c.said;
    if (said.empty()) {
      EXPECT_EQ(notes.find("scan"), std::string::npos) << c.first << " → " << c.product;
    } else {
      EXPECT_TRUE(notes.ends_with(said)) << notes;
      EXPECT_TRUE(item.ends_with(said)) << item;
    }
  }
}

TEST_F(explainer_test, WritesEveryFormationAndTheOutcomeOnStandardErrorOnly) {
  const Molvane::element_map elements =
      make_elements({{"H", 2.2}, {"O", 3.44}, {"C", 2.55}, {"S", 2.58}, {"Xe", 2.6}});
  const auto run = [&](session_observer* observer) {
    simulator = Molvane();
    simulator.observer = observer;
    Molvane::chemical_list list;
    Molvane::element_map table = elements;
    if (observer != nullptr) observer->session_started(list, table);
    bool quit = false;
    feed(
        "input H 4 input O 2 input C 1 input S 1 input Xe 1 react H2O H O C S end "
        "react H2O H2O end react X H2O end");
    forget_output();
    forget_errors();
    std::string word;
    while (read_word(word, word_kind::command)) {
      simulator.process_menu_choice(list, word, quit, table);
      if (observer != nullptr) observer->command_done(list);
    }
    return printed();
  };
  explainer explain;
  watch_words(&explain);
  const std::string explained = run(&explain);
  watch_words(nullptr);
  const std::string errors = printed_errors();
  EXPECT_EQ(explained, run(nullptr));
  EXPECT_EQ(
      errors,
      "1. H (2.20) + O (3.44): d = 1.24, polar covalent in this model (0.5 < d < 2.1) → HO "
      "(sum 5.64). The textbook rule of thumb for two elements agrees: polar covalent.\n"
      "2. H (2.20) + O (3.44): d = 1.24, polar covalent in this model (0.5 < d < 2.1) → HO "
      "(sum 5.64). The textbook rule of thumb for two elements agrees: polar covalent.\n"
      "3. C (2.55) + S (2.58): d = 0.03, covalent in this model (d < 0.2) → CS (sum 5.13). "
      "The textbook rule of thumb for two elements agrees: nonpolar covalent.\n"
      "4. HO (sum 5.64 = H 2.20 + O 3.44) + CS (sum 5.13 = C 2.55 + S 2.58): d = 0.51, polar "
      "covalent in this model (0.5 < d < 2.1) → CHOS (sum 10.77). Chemistry gives a compound "
      "no electronegativity: HO's and CS's numbers are this model's sums.\n"
      "5. H (2.20) + HO (sum 5.64 = H 2.20 + O 3.44): d = 3.44, ionic in this model (d > 2.0) "
      "→ H2O (sum 2.20)  ★ target. Chemistry gives a compound no electronegativity: HO's "
      "number is this model's sum. The ionic pass takes a second unit from the later of the "
      "two, HO: 1 → -1. HO fell to -1: counts in this model can go below 0, and atoms are not "
      "conserved. H2O (sum 2.20 = H 2.20, the rest not counted): this model's scan of a formula "
      "stops at a digit inside it, or at a symbol the table does not hold.\n"
      "Target H2O reached after 5 formations.\n"
      "Dropped from the list, not named among the chemicals to react: Xe.\n"
      "Target H2O was already in the list.\n"
      "Dropped from the list, not named among the chemicals to react: H, CHOS.\n"
      "unable to react: the list is back to the chemicals named (0 formations did not form "
      "X).\n"
      "Back in the list: H2O 1.\n"
      "No chemical was dropped: every entry of the list was named.\n");
}

}  // namespace
}  // namespace molvane::testing

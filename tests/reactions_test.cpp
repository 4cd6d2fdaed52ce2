#include "reactions.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "session_observers.h"
#include "test_support.h"

namespace molvane::testing {
namespace {

const std::string kPolar = "test for polar covalent bonding...\n";
const std::string kCovalent = "test for covalent bonding...\n";
const std::string kIonic = "test for ionic bonding...\n";

// One search call on a list built in the test.
struct search_case {
  const char* what;
  std::vector<entry> before;
  std::string target;
  std::string lines;
  std::int32_t result;
  bool found;
};

using reactions_test = console_test;

TEST_F(reactions_test, SearchTracesEachCase) {
  const std::vector<search_case> cases = {
      {"target already listed",
       {{"H2O", 1, 1.0}, {"Na", 1, 0.0}, {"Cl", 1, 3.0}},
       "H2O",
       "found chemical...\nnum_reactions=0\n",
       1,
       true},
      {"polar forms, then covalent forms the target",
       {{"A", 1, 1.0}, {"B", 1, 2.0}, {"C", 1, 0.1}},
       "ABC",
       kPolar + "add_chem(AB)\nnum_reactions=1\n" + kPolar + kCovalent +
           "REACT0: C\nREACT1: AB\nDIFF: 0.1\nTEMP_NAME=ABC\nadd_chem(ABC)\nfound chemical...\n",
       2,
       true},
      {"polar forms, then nothing",
       {{"A", 1, 1.0}, {"B", 1, 2.0}},
       "X",
       kPolar + "add_chem(AB)\nnum_reactions=1\n" + kPolar + kCovalent + kIonic,
       1,
       false},
      {"nothing forms: all three passes once, in order",
       {},
       "X",
       kPolar + kCovalent + kIonic,
       0,
       false},
      {"ionic forms the target",
       {{"A", 1, 0.0}, {"B", 1, 3.0}},
       "AB",
       kPolar + kCovalent + kIonic + "add_chem(AB)\nfound chemical...\n",
       1,
       true},
      {"the target is compared byte for byte",
       {{"H2O", 1, 1.0}},
       "OH2",
       kPolar + kCovalent + kIonic,
       0,
       false},
  };
  for (const search_case& c : cases) {
    Molvane::chemical_list list = make_list(c.before);
    Molvane::element_map elements;
    bool found = false;
    forget_output();
    EXPECT_EQ(simulator.chemical_reaction(list, elements, c.target, found), c.result) << c.what;
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(found, c.found) << c.what;
  }
}

TEST_F(reactions_test, LongReactionRunsToItsEndWithoutDeepening) {
  // Each formation merges into one product; a call per formation would need 300,000 frames.
  const std::int32_t formations = 300000;
  Molvane::chemical_list list = make_list({{"H", formations, 2.25}, {"Cl", formations, 3.25}});
  Molvane::element_map elements = make_elements({{"H", 2.25}, {"Cl", 3.25}});
  bool found = false;
  EXPECT_EQ(simulator.chemical_reaction(list, elements, "X", found), formations);
  EXPECT_FALSE(found);
  EXPECT_EQ(describe(list), "emptied 0 0; emptied 0 0; ClH 300000 5.5");
}

// A reaction may remember each product's value while it runs; the same table changed between two
// reactions must be seen by the next one.
TEST_F(reactions_test, ProductValuesFollowTheTableFromOneReactionToTheNext) {
  Molvane::element_map elements = make_elements({{"H", 2.25}, {"Cl", 3.25}});
  const std::vector<std::pair<double, std::string>> cases = {
      {3.25, "emptied 0 0; emptied 0 0; ClH 1 5.5"},
      {1.0, "emptied 0 0; emptied 0 0; ClH 1 3.25"},
  };
  for (const auto& [chlorine, after] : cases) {
    elements.at("Cl").electronegativity = chlorine;
    Molvane::chemical_list list = make_list({{"H", 1, 2.25}, {"Cl", 1, chlorine}});
    bool found = false;
    simulator.chemical_reaction(list, elements, "X", found);
    EXPECT_EQ(describe(list), after) << chlorine;
  }
}

// Writes down what a front end is told, one line a notice, and checks each formation's counts
// against the reaction's list as it stands; one that wants only the product's name writes that.
class recording_observer : public session_observer {
 public:
  explicit recording_observer(formation_detail wanted = formation_detail::full) : wanted_(wanted) {}

  formation_detail formation_detail_wanted() const override { return wanted_; }
  void reaction_started(const std::string& target) override { notes.push_back("start " + target); }
  void reaction_list_built(const Molvane::chemical_list& working) override {
    working_ = &working;
    notes.push_back("list " + describe(working));
  }
  void formed(const formation& f) override {
    if (wanted_ == formation_detail::product_name) {
      notes.push_back(std::string(f.pass) + ": -> " + std::string(f.product.name));
      return;
    }
    notes.push_back(std::string(f.pass) + ": " + std::string(f.first.name) + " + " +
                    std::string(f.partner.name) + " -> " + std::string(f.product.name));
    for (const formation_entry* e : {&f.first, &f.partner, &f.product}) {
      const chemical_view listed = working_->at(Molvane::chemical_list::position(e->place));
      EXPECT_EQ(e->count_after, listed.count) << notes.back();
    }
  }
  void reaction_ended(const reaction_outcome& outcome) override {
    std::string note = outcome.reached ? "reached" : "missed";
    note += ", searched " + describe(outcome.searched) + ", dropped";
    for (const std::string_view name : outcome.dropped) note += " " + std::string(name);
    notes.push_back(note);
    working_ = nullptr;
  }

  std::vector<std::string> notes;

 private:
  formation_detail wanted_;
  const Molvane::chemical_list* working_ = nullptr;
};

TEST_F(reactions_test, ObserverIsToldEveryFormationAndTheOutcome) {
  // The same session with and without an observer: the notices, and the same bytes written.
  auto run = [&](session_observer* observer) {
    simulator = Molvane();
    simulator.observer = observer;
    Molvane::element_map elements =
        make_elements({{"H", 2.2}, {"O", 3.44}, {"Xe", 2.6}, {"C", 2.55}, {"S", 2.58}});
    Molvane::chemical_list list;
    bool quit = false;
    feed("H 4 O 2 C 1 S 1 Xe 1 H2O H O C S end H 1 Xe2 H2O H2O Kr end");
    forget_output();
    for (const char* word :
         {"input", "input", "input", "input", "input", "react", "input", "react"}) {
      simulator.process_menu_choice(list, word, quit, elements);
    }
    return printed();
  };
  const std::vector<std::string> full = {
      "start H2O",
      "list H 4 2.2; O 2 3.44; C 1 2.55; S 1 2.58",
      "polar covalent: H + O -> HO",
      "polar covalent: H + O -> HO",
      "covalent: C + S -> CS",
      "polar covalent: HO + CS -> CHOS",
      "ionic: H + HO -> H2O",
      "reached, searched H 1 2.2; emptied 0 0; emptied 0 0; emptied 0 0; emptied -1 0; "
      "emptied 0 0; CHOS 1 10.77; H2O 1 2.2, dropped Xe",
      "start Xe2",
      "list H2O 1 2.2; H2O 1 2.2",
      "missed, searched H2O 1 2.2; H2O 1 2.2, dropped H CHOS",
  };
  // Told only the products: each formation's pass and product, the other notices whole.
  std::vector<std::string> products = full;
  for (std::string& note : products) {
    const std::size_t colon = note.find(": ");
    if (colon != std::string::npos) note.replace(colon + 2, note.find("-> ") - colon - 2, "");
  }
  const std::string unobserved = run(nullptr);
  // One observer alone, and each beside the other, as the observers of a front end are combined.
  for (const std::vector<formation_detail>& wanted : std::vector<std::vector<formation_detail>>{
           {formation_detail::full},
           {formation_detail::product_name},
           {formation_detail::product_name, formation_detail::full}}) {
    std::vector<recording_observer> observers(wanted.begin(), wanted.end());
    session_observers combined;
    for (recording_observer& observer : observers) combined.add(&observer);
    EXPECT_EQ(run(combined.combined()), unobserved);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      EXPECT_EQ(observers[i].notes, wanted[i] == formation_detail::full ? full : products) << i;
    }
  }
}

// A reaction that misses its target gives back the chemicals named as they were, in the order
// named, with their numbers; naming the whole list in its order gives it back as it stood.
TEST_F(reactions_test, MissedTargetGivesBackTheNamedChemicalsAsTheyWere) {
  struct given_back_case {
    const char* what;
    // Commands after the inputs of H 2, O 1 and C 1; the last one is the react.
    std::vector<const char*> commands;
    std::string words;
    std::string after;
    // The entries of the list before the react, by their place, that come back in turn.
    std::vector<std::size_t> places;
  };
  const std::vector<given_back_case> cases = {
      {"the whole list in order",
       {"react"},
       "X H O C end",
       "H 2 2.2; O 1 3.44; C 1 2.55",
       {0, 1, 2}},
      {"the whole list in another order",
       {"react"},
       "X C H O end",
       "C 1 2.55; H 2 2.2; O 1 3.44",
       {2, 0, 1}},
      {"a name given twice",
       {"react"},
       "X H O C C end",
       "H 2 2.2; O 1 3.44; C 1 2.55; C 1 2.55",
       {0, 1, 2, 2}},
      {"the rest of a list with a removed entry",
       {"remove", "react"},
       "O X H C end",
       "H 2 2.2; C 1 2.55",
       {0, 1}},
  };
  for (const given_back_case& c : cases) {
    Molvane::element_map elements = make_elements({{"H", 2.2}, {"O", 3.44}, {"C", 2.55}});
    Molvane::chemical_list list;
    bool quit = false;
    feed("H 2 O 1 C 1 " + c.words);
    for (int i = 0; i < 3; ++i) simulator.process_menu_choice(list, "input", quit, elements);
    for (std::size_t i = 0; i + 1 < c.commands.size(); ++i) {
      simulator.process_menu_choice(list, c.commands[i], quit, elements);
    }
    const std::vector<std::int32_t> ids_before = ids_of(list);
    forget_output();
    simulator.process_menu_choice(list, c.commands.back(), quit, elements);
    EXPECT_NE(printed().find("unable to react chemicals..."), std::string::npos) << c.what;
    EXPECT_EQ(describe(list), c.after) << c.what;
    std::vector<std::int32_t> ids_expected;
    for (const std::size_t place : c.places) ids_expected.push_back(ids_before[place]);
    EXPECT_EQ(ids_of(list), ids_expected) << c.what;
  }
}

}  // namespace
}  // namespace molvane::testing

/*
 * Checks the three bonding passes on small hand-made lists, then the record numbers they draw,
 * what an observer is told and the remembered product names. Most tests are tables: a row names a
 * pass by member pointer, gives the starting list and states the expected outcome, and the fixture
 * or a loop makes one call for it. Pairing goes by the values written in the list entries, while
 * the product's value comes from the element table, so a product of unlisted symbols such as AB
 * stands at 0.
 */
#include "bonding.h"

#include <string>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using pass_fn = int (Molvane::*)(Molvane::chemical_list&, Molvane::element_map&);

// One pass call on a list built in the test: the lines printed, the list after and the result.
struct pass_case {
  const char* what;
  // Bound to the fixture's simulator at the call, so one table type serves all three passes.
  pass_fn pass;
  std::vector<entry> before;
  std::string lines;
  // The list as describe() gives it: name, count and value, joined by semicolons, with the word
  // emptied in place of a missing name.
  std::string after;
  // Number of formations made by the call; these tables expect 1 or 0.
  int result;
};

// The element values the worked examples assume; built per test, as records draw numbers.
Molvane::element_map example_table() {
  return make_elements({{"Na", 0.9}, {"Cl", 3.2}, {"C", 2.5}, {"S", 2.6}, {"I", 2.6}, {"H", 2.2}});
}

class bonding_test : public console_test {
 protected:
  // The list and table are built before the output is dropped, so nothing printed by the setup
  // counts. The pass runs inside the first check, and the two checks after it look at what it left
  // behind.
  void check(const pass_case& c) {
    Molvane::chemical_list list = make_list(c.before);
    Molvane::element_map elements = example_table();
    forget_output();
    // The parentheses are required: a call binds tighter than .*, so without them c.pass itself
    // would be called.
    EXPECT_EQ((simulator.*c.pass)(list, elements), c.result) << c.what;
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(describe(list), c.after) << c.what;
  }
};

constexpr pass_fn kIonic = &Molvane::ionic_bonding;
constexpr pass_fn kCovalent = &Molvane::covalent_bonding;
constexpr pass_fn kPolar = &Molvane::polar_covalent_bonding;

// The first reactant loses one and the partner two. A partner at 1 is emptied and still ends at
// -1, while one at 2 ends at 0 and keeps its name. The second and third rows start from the result
// of the row before: Na and ClNa are 3.2 apart and give ClNa2, after which a single named entry is
// left and nothing can bond.
TEST_F(bonding_test, IonicWorkedExamples) {
  // Printed before any pair is looked at, so it is expected even for the empty list.
  const std::string opening = "test for ionic bonding...\n";
  const std::vector<pass_case> cases = {
      {"partner emptied ends at -1",
       kIonic,
       {{"Na", 2, 0.9}, {"Cl", 1, 3.2}},
       opening + "add_chem(ClNa)\n",
       "Na 1 0.9; emptied -1 0; ClNa 1 4.1",
       1},
      {"second call",
       kIonic,
       {{"Na", 1, 0.9}, {"", -1, 0}, {"ClNa", 1, 4.1}},
       opening + "add_chem(ClNa2)\n",
       "emptied 0 0; emptied -1 0; emptied -1 0; ClNa2 1 4.1",
       1},
      {"third call finds nothing",
       kIonic,
       {{"", 0, 0}, {"", -1, 0}, {"", -1, 0}, {"ClNa2", 1, 4.1}},
       opening,
       "emptied 0 0; emptied -1 0; emptied -1 0; ClNa2 1 4.1",
       0},
      {"earlier entry is the first reactant",
       kIonic,
       {{"Cl", 2, 3.2}, {"Na", 1, 0.9}},
       opening + "add_chem(ClNa)\n",
       "Cl 1 3.2; emptied -1 0; ClNa 1 4.1",
       1},
      {"merge, partner at 0 keeps its name",
       kIonic,
       {{"Cl", 2, 3.2}, {"Na", 2, 0.9}, {"ClNa", 5, 4.1}},
       opening + "add_chem(ClNa)\n",
       "Cl 1 3.2; Na 0 0.9; ClNa 6 4.1",
       1},
      {"difference of exactly 2.0 does not bond",
       kIonic,
       {{"A", 1, 1.0}, {"B", 1, 3.0}},
       opening,
       "A 1 1; B 1 3",
       0},
      {"difference above 2.0 bonds",
       kIonic,
       {{"A", 1, 1.0}, {"B", 1, 3.25}},
       opening + "add_chem(AB)\n",
       "emptied 0 0; emptied -1 0; AB 1 0",
       1},
      {"equal records are different partners but never bond",
       kIonic,
       {{"Na", 1, 0.9}, {"Na", 1, 0.9}},
       opening,
       "Na 1 0.9; Na 1 0.9",
       0},
      {"empty list", kIonic, {}, opening, "", 0},
  };
  for (const pass_case& c : cases) check(c);
}

// Here both reactants lose one. An accepted pair prints its REACT and DIFF lines before its
// product is looked up, so a pair passed over still leaves a trace, and only a taken pair adds
// TEMP_NAME. After C+S is passed over the walk goes on with the same C and the next partner, I. In
// the row that takes none, the pair shows up from both sides, as C+S and S+C, before the walk ends
// with 0.
TEST_F(bonding_test, CovalentWorkedExamples) {
  const std::string opening = "test for covalent bonding...\n";
  const std::vector<pass_case> cases = {
      {"pair taken",
       kCovalent,
       {{"C", 1, 2.5}, {"S", 1, 2.6}},
       opening + "REACT0: C\nREACT1: S\nDIFF: 0.1\nTEMP_NAME=CS\nadd_chem(CS)\n",
       "emptied 0 0; emptied 0 0; CS 1 5.1",
       1},
      {"pair passed over because its product is listed",
       kCovalent,
       {{"C", 1, 2.5}, {"S", 1, 2.6}, {"CS", 1, 5.1}, {"I", 1, 2.6}},
       opening + "REACT0: C\nREACT1: S\nDIFF: 0.1\nREACT0: C\nREACT1: I\nDIFF: 0.1\n"
                 "TEMP_NAME=CI\nadd_chem(CI)\n",
       "emptied 0 0; S 1 2.6; CS 1 5.1; emptied 0 0; CI 1 5.1",
       1},
      {"equal values",
       kCovalent,
       {{"", 0, 0}, {"S", 1, 2.6}, {"CS", 1, 5.1}, {"", 0, 0}, {"CI", 1, 5.1}},
       opening + "REACT0: CS\nREACT1: CI\nDIFF: 0\nTEMP_NAME=C2IS\nadd_chem(C2IS)\n",
       "emptied 0 0; S 1 2.6; emptied 0 0; emptied 0 0; emptied 0 0; C2IS 1 2.5",
       1},
      // Every accepted pair is passed over here; the walk ends instead of starting over.
      {"walk that passes over pairs and takes none",
       kCovalent,
       {{"C", 1, 2.5}, {"S", 1, 2.6}, {"CS", 1, 5.1}},
       opening + "REACT0: C\nREACT1: S\nDIFF: 0.1\nREACT0: S\nREACT1: C\nDIFF: 0.1\n",
       "C 1 2.5; S 1 2.6; CS 1 5.1",
       0},
      {"0.15 apart bonds",
       kCovalent,
       {{"A", 1, 2.5}, {"B", 1, 2.65}},
       opening + "REACT0: A\nREACT1: B\nDIFF: 0.15\nTEMP_NAME=AB\nadd_chem(AB)\n",
       "emptied 0 0; emptied 0 0; AB 1 0",
       1},
      {"0.2 apart does not bond",
       kCovalent,
       {{"A", 1, 2.5}, {"B", 1, 2.7}},
       opening,
       "A 1 2.5; B 1 2.7",
       0},
  };
  for (const pass_case& c : cases) check(c);
}

// The two entries are 0 apart, a difference that bonds CS with CI above, so the values alone would
// not keep them apart. No REACT line is expected either: the pair is turned down before it is even
// traced.
TEST_F(bonding_test, CovalentNeverBondsCopiesOfOneRecord) {
  Molvane::chemical_list list = make_list({{"C", 1, 2.5}});
  list.push_back(list.at(list.front()));
  Molvane::element_map elements = example_table();
  EXPECT_EQ(simulator.covalent_bonding(list, elements), 0);
  EXPECT_EQ(printed(), "test for covalent bonding...\n");
}

// Both limits are exclusive: 0.5 and 2.1 stay unbonded, 2.05 bonds. Both reactants lose one, and a
// listed product gains one instead of making the pair be passed over, as the covalent pass does.
// In the row with an emptied entry the difference is 0.9, well inside the band, so only the
// missing name keeps Na from bonding.
TEST_F(bonding_test, PolarCovalentWorkedExamplesAndBandEdges) {
  const std::string opening = "test for polar covalent bonding...\n";
  const std::vector<pass_case> cases = {
      {"pair taken",
       kPolar,
       {{"H", 1, 2.2}, {"Cl", 1, 3.2}},
       opening + "add_chem(ClH)\n",
       "emptied 0 0; emptied 0 0; ClH 1 5.4",
       1},
      {"second call",
       kPolar,
       {{"", 0, 0}, {"", 0, 0}, {"ClH", 1, 5.4}},
       opening,
       "emptied 0 0; emptied 0 0; ClH 1 5.4",
       0},
      {"merge keeps the listed record",
       kPolar,
       {{"H", 3, 2.2}, {"Cl", 2, 3.2}, {"ClH", 1, 5.4}},
       opening + "add_chem(ClH)\n",
       "H 2 2.2; Cl 1 3.2; ClH 2 5.4",
       1},
      {"emptied entries never take part",
       kPolar,
       {{"", 0, 0}, {"Na", 1, 0.9}},
       opening,
       "emptied 0 0; Na 1 0.9",
       0},
      {"exactly 0.5 does not bond",
       kPolar,
       {{"A", 1, 2.0}, {"B", 1, 2.5}},
       opening,
       "A 1 2; B 1 2.5",
       0},
      {"exactly 2.1 does not bond",
       kPolar,
       {{"A", 1, 1.0}, {"B", 1, 3.1}},
       opening,
       "A 1 1; B 1 3.1",
       0},
      {"2.05 bonds here",
       kPolar,
       {{"A", 1, 1.0}, {"B", 1, 3.05}},
       opening + "add_chem(AB)\n",
       "emptied 0 0; emptied 0 0; AB 1 0",
       1},
      {"one entry of any count", kPolar, {{"Na", -3, 0.9}}, opening, "Na -3 0.9", 0},
  };
  for (const pass_case& c : cases) check(c);
}

TEST_F(bonding_test, NumbersDrawnByOneCall) {
  // The product at the start, each emptied reactant, and the reset product at the end.
  Molvane::chemical_list list = make_list({{"Na", 2, 0.9}, {"Cl", 1, 3.2}});
  Molvane::element_map elements = example_table();
  // Taken after the list is built, so the numbers below count from the pass alone.
  const std::int32_t before = simulator.next_chemical_id;
  simulator.ionic_bonding(list, elements);
  // The product draws before + 1 and the emptied Cl before + 2; the reset at the end takes before
  // + 3, which no listed entry shows. Na only drops from 2 to 1, so it is not rebuilt and keeps
  // its number 1.
  EXPECT_EQ(simulator.next_chemical_id, before + 3);
  EXPECT_EQ(ids_of(list), (std::vector<std::int32_t>{1, before + 2, before + 1}));

  Molvane::chemical_list empty;
  const std::int32_t at = simulator.next_chemical_id;
  simulator.polar_covalent_bonding(empty, elements);
  // Even on an empty list the product record is built at the start. Nothing forms, so there is no
  // reset and one number is drawn in all.
  EXPECT_EQ(simulator.next_chemical_id, at + 1);
}

// Keeps what a front end is told of each formation, and checks each entry's count after it against
// the list it describes.
class formation_recorder : public session_observer {
 public:
  // Keeps a reference, so the list must outlive the recorder and be the very one the pass works
  // on.
  explicit formation_recorder(const Molvane::chemical_list& list) : list_(list) {}
  // Runs in the middle of a pass and reads the list there, so the counts and names must already be
  // changed when the notice is sent.
  void formed(const formation& f) override {
    // Stored first, because the checks below print the last note when they fail.
    notes.push_back(describe(f));
    for (const formation_entry* e : {&f.first, &f.partner, &f.product}) {
      const chemical_view listed = list_.at(Molvane::chemical_list::position(e->place));
      EXPECT_EQ(e->count_after, listed.count) << notes.back();
      // The flag means emptied for a reactant and new for the product. For the product the left
      // side is therefore false, which demands that its entry has a name.
      EXPECT_EQ(e->emptied_or_new && e != &f.product, listed.name.empty()) << notes.back();
    }
  }

  std::vector<std::string> notes;

 private:
  const Molvane::chemical_list& list_;
};

// In a notice each entry reads as name, value, place in the list and count before and after, and d
// is the difference in value. Places count emptied entries too: with a nameless entry in front, Cl
// stands at @1 and Na at @2.
TEST_F(bonding_test, ObserverIsToldTheNumbersBehindEachFormation) {
  struct notice_case {
    const char* what;
    pass_fn pass;
    std::vector<entry> before;
    std::string notice;
  };
  // The last row has four products listed already, so A is passed over with B, E, F and G before
  // it bonds with J. The count says 4, but only the first three pairs are spelled out.
  const std::vector<notice_case> cases = {
      {"polar, new product",
       kPolar,
       {{"H", 1, 2.2}, {"Cl", 1, 3.2}},
       "polar covalent: H 2.2 @0 1>0 emptied + Cl 3.2 @1 1>0 emptied, d=1 -> ClH 5.4 @2 0>1 new; "
       "passed over 0"},
      {"polar, merged into a listed product",
       kPolar,
       {{"H", 3, 2.2}, {"Cl", 2, 3.2}, {"ClH", 1, 5.4}},
       "polar covalent: H 2.2 @0 3>2 + Cl 3.2 @1 2>1, d=1 -> ClH 5.4 @2 1>2; passed over 0"},
      {"ionic, emptied partner ends at -1",
       kIonic,
       {{"Na", 2, 0.9}, {"Cl", 1, 3.2}},
       "ionic: Na 0.9 @0 2>1 + Cl 3.2 @1 1>-1 emptied, d=2.3 -> ClNa 4.1 @2 0>1 new; "
       "passed over 0"},
      {"ionic, merged, partner at 0 keeps its name",
       kIonic,
       {{"Cl", 2, 3.2}, {"Na", 2, 0.9}, {"ClNa", 5, 4.1}},
       "ionic: Cl 3.2 @0 2>1 + Na 0.9 @1 2>0, d=2.3 -> ClNa 4.1 @2 5>6; passed over 0"},
      {"ionic, first reactant emptied, partner at 3",
       kIonic,
       {{"", 0, 0}, {"Cl", 1, 3.2}, {"Na", 3, 0.9}},
       "ionic: Cl 3.2 @1 1>0 emptied + Na 0.9 @2 3>1, d=2.3 -> ClNa 4.1 @3 0>1 new; "
       "passed over 0"},
      {"covalent, one pair passed over",
       kCovalent,
       {{"C", 1, 2.5}, {"S", 1, 2.6}, {"CS", 1, 5.1}, {"I", 1, 2.6}},
       "covalent: C 2.5 @0 1>0 emptied + I 2.6 @3 1>0 emptied, d=0.1 -> CI 5.1 @4 0>1 new; "
       "passed over 1, C+S=CS d=0.1"},
      {"covalent, the first three of four passed over",
       kCovalent,
       {{"A", 2, 2.5},
        {"B", 1, 2.55},
        {"E", 1, 2.56},
        {"F", 1, 2.57},
        {"G", 1, 2.58},
        {"J", 1, 2.59},
        {"AB", 1, 9},
        {"AE", 1, 9},
        {"AF", 1, 9},
        {"AG", 1, 9}},
       "covalent: A 2.5 @0 2>1 + J 2.59 @5 1>0 emptied, d=0.09 -> AJ 0 @10 0>1 new; passed over 4, "
       "A+B=AB d=0.05, A+E=AE d=0.06, A+F=AF d=0.07"},
  };
  for (const notice_case& c : cases) {
    Molvane::chemical_list list = make_list(c.before);
    Molvane::element_map elements = example_table();
    // Made anew for each case, since it is tied to that case's list and must start without notes.
    formation_recorder recorder(list);
    simulator.observer = &recorder;
    EXPECT_EQ((simulator.*c.pass)(list, elements), 1) << c.what;
    // Comparing the whole vector also demands that one call sends exactly one notice.
    EXPECT_EQ(recorder.notes, std::vector<std::string>{c.notice}) << c.what;
    // The recorder ends with this round of the loop, so the simulator must not keep pointing at
    // it. The checks above are EXPECT and not ASSERT, so this line is reached even when one of
    // them fails.
    simulator.observer = nullptr;
  }
}

// Without a table the values are 0, so the difference is 0, too small for the polar and ionic
// passes but within the covalent limit. The product's value comes out as 0 as well.
TEST_F(bonding_test, EmptyElementTableMakesEveryDistinctPairCovalent) {
  Molvane::chemical_list list = make_list({{"X", 1, 0.0}, {"Y", 1, 0.0}});
  Molvane::element_map elements;
  EXPECT_EQ(simulator.covalent_bonding(list, elements), 1);
  EXPECT_EQ(describe(list), "emptied 0 0; emptied 0 0; XY 1 0");
}

// The remembered product forms are the canonical form applied once, twice and three times, also
// where it is not idempotent, and asking again gives the same forms.
TEST(ProductForms, RememberedFormsAreTheCanonicalFormAppliedInTurn) {
  // Pairs of long names too, which are worked out apart from the short ones.
  const std::vector<std::pair<std::string, std::string>> pairs = {{"Na", "Cl"},
                                                                  {"c", "ab"},
                                                                  {"1", "#"},
                                                                  {"ab", "c"},
                                                                  {"a", "bc"},
                                                                  {"H2O", "OH2"},
                                                                  {"", ""},
                                                                  {"0", "0"},
                                                                  {"Cl", "Na"},
                                                                  {"C6H12O6C6H12O6", "O2"},
                                                                  {"qwertyuiopasdfgh", "Z"},
                                                                  {"Z", "qwertyuiopasdfgh"},
                                                                  {"Zq", "wertyuiopasdfgh1"}};
  // The second round asks for the same pairs again, so answers that were kept are compared as well
  // as fresh ones.
  for (int round = 0; round < 2; ++round) {
    for (const auto& [first, partner] : pairs) {
      const product_forms& forms = forms_of(first, partner);
      // Worked out from the joined names without forms_of, so a wrongly kept answer cannot agree
      // with itself. Pairs split differently, such as ab with c and a with bc, join to the same
      // text and must get the same forms.
      const std::string once = canonical_formula(first + partner);
      const std::string twice = canonical_formula(once);
      EXPECT_EQ(forms.first, once) << first << " + " << partner;
      EXPECT_EQ(forms.second, twice) << first << " + " << partner;
      EXPECT_EQ(forms.third, canonical_formula(twice)) << first << " + " << partner;
    }
  }
  // Fixed answers, which the loop cannot give because it only compares the two functions with each
  // other: cab must have become abc by the third turn, and 1# must be down to # by the second.
  EXPECT_EQ(forms_of("c", "ab").third, "abc");
  EXPECT_EQ(forms_of("1", "#").second, "#");
}

}  // namespace
}  // namespace molvane::testing

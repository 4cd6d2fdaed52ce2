// Compares the indexed chemical list and the passes that use it with a straightforward walk over
// a plain vector, on randomized lists: any divergence in order, lookups or pass outcome shows.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bonding.h"
#include "test_support.h"

namespace molvane::testing {
namespace {

using model = std::vector<Molvane::chemical>;

int find_in(const model& entries, const std::string& name) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

void reference_add_chem(model& entries, const Molvane::chemical& product) {
  out_line("add_chem(", product.name, ")");
  const int existing = find_in(entries, product.name);
  if (existing >= 0) {
    entries[existing].count = saturating_add(entries[existing].count, product.count);
  } else {
    entries.push_back(product);
  }
}

void reference_take_unit(Molvane::chemical& reactant) {
  reactant.count = saturating_add(reactant.count, -1);
}

// The pass as a nested walk over every entry, emptied ones included.
int reference_pass(model& entries, const Molvane::element_map& elements, const bonding_rule& rule) {
  Molvane::chemical product;
  out_line(rule.opening_line);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].name.empty()) continue;
    for (std::size_t j = 0; j < entries.size(); ++j) {
      if (entries[j].name.empty()) continue;
      if (rule.self == self_test::same_entry && i == j) continue;
      if (rule.self == self_test::same_id && entries[i].id == entries[j].id) continue;
      const double x1 = entries[i].electronegativity;
      const double x2 = entries[j].electronegativity;
      if (!rule.accepts(x1, x2)) continue;
      if (rule.trace_and_skip_listed) {
        out_line("REACT0: ", entries[i].name);
        out_line("REACT1: ", entries[j].name);
        out_line("DIFF: ", std::fabs(x1 - x2));
      }
      product.name = canonical_formula(entries[i].name + entries[j].name);
      if (rule.trace_and_skip_listed && find_in(entries, product.name) >= 0) continue;
      product.count = 1;
      reference_take_unit(entries[i]);
      reference_take_unit(entries[j]);
      if (entries[i].count <= 0) entries[i] = Molvane::chemical();
      if (entries[j].count <= 0) entries[j] = Molvane::chemical();
      product.compute_name();
      if (rule.trace_and_skip_listed) out_line("TEMP_NAME=", product.name);
      product.electronegativity = formula_electronegativity(product.name, elements);
      product.compute_name();
      reference_add_chem(entries, product);
      product = Molvane::chemical();
      if (rule.extra_partner_decrease) reference_take_unit(entries[j]);
      return 1;
    }
  }
  return 0;
}

std::string describe_model(const model& entries) {
  Molvane::chemical_list list;
  for (const Molvane::chemical& c : entries) list.push_back(c);
  return describe(list);
}

class differential_test : public console_test {
 protected:
  static Molvane::element_map standard_elements() {
    return make_elements(
        {{"H", 2.2}, {"O", 3.44}, {"Na", 0.9}, {"Cl", 3.2}, {"C", 2.5}, {"S", 2.6}});
  }

  // Checks that the list and the model agree on order, ids, lookups and the live walk.
  void expect_same(const Molvane::chemical_list& list, const model& entries,
                   const std::vector<std::string>& names) {
    ASSERT_EQ(describe(list), describe_model(entries));
    std::vector<std::int32_t> model_ids;
    std::vector<std::int32_t> live_ids;
    for (const Molvane::chemical& c : entries) {
      model_ids.push_back(c.id);
      if (!c.name.empty()) live_ids.push_back(c.id);
    }
    ASSERT_EQ(ids_of(list), model_ids);
    std::vector<std::int32_t> walked;
    for (auto p = list.front_live(); p != nullptr; p = list.next_live(p)) {
      walked.push_back(list.at(p).id);
    }
    ASSERT_EQ(walked, live_ids);
    for (const std::string& name : names) {
      const int expected = find_in(entries, name);
      const auto found = list.find(name);
      ASSERT_EQ(found == nullptr, expected < 0) << name;
      if (found != nullptr) {
        ASSERT_EQ(list.at(found).id, entries[expected].id) << name;
      }
    }
  }

  // Random operations on a list and on the model side by side: pushes (with copies sharing an
  // id), erasures, emptying, copies, and passes, comparing everything after each step.
  // A step is a pass in pass_weight of 7 + pass_weight; products' values come from the table.
  void run_rounds(const std::vector<std::string>& names, const std::vector<double>& values,
                  std::uint32_t seed, int rounds, int steps, int max_copies,
                  const Molvane::element_map& elements = standard_elements(),
                  std::size_t pass_weight = 3) {
    const bonding_rule* rules[] = {&kPolarCovalentRule, &kCovalentRule, &kIonicRule};
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };

    for (int round = 0; round < rounds; ++round) {
      Molvane::chemical_list list;
      model entries;
      for (int step = 0; step < steps; ++step) {
        const std::size_t op = pick(7 + pass_weight);
        if (op < 4 || entries.empty()) {
          Molvane::chemical c;
          c.name = names[pick(names.size())];
          c.count = static_cast<std::int32_t>(pick(5)) - 1;
          c.electronegativity = values[pick(values.size())];
          // Copies share the id, as react's working lists hold them.
          const std::size_t copies = pick(4) == 0 ? 1 + pick(max_copies) : 1;
          for (std::size_t i = 0; i < copies; ++i) {
            list.push_back(c);
            entries.push_back(c);
          }
        } else if (op == 4) {
          const std::string& name = names[pick(names.size())];
          const int at = find_in(entries, name);
          if (at >= 0) {
            list.erase(list.find(name));
            entries.erase(entries.begin() + at);
          }
        } else if (op == 5) {
          const std::size_t at = pick(entries.size());
          auto p = list.front();
          for (std::size_t i = 0; i < at; ++i) p = list.next(p);
          const std::int32_t counter = simulator.next_chemical_id;
          list.empty_entry(p);
          simulator.next_chemical_id = counter;
          entries[at] = Molvane::chemical();
        } else if (op == 6) {
          Molvane::chemical_list copy;
          copy = list;
          list = copy;
        } else {
          const bonding_rule& rule = *rules[pick(3)];
          const std::int32_t counter = simulator.next_chemical_id;
          forget_output();
          const int formed = run_bonding_pass(list, elements, rule);
          const std::string lines = printed();
          const std::int32_t drawn = simulator.next_chemical_id;
          simulator.next_chemical_id = counter;
          forget_output();
          ASSERT_EQ(formed, reference_pass(entries, elements, rule));
          ASSERT_EQ(lines, printed());
          ASSERT_EQ(drawn, simulator.next_chemical_id);
        }
        expect_same(list, entries, names);
      }
    }
  }
};

TEST_F(differential_test, IndexedListAndPassesMatchAStraightforwardWalk) {
  const std::vector<std::string> names = {"",    "H",  "O",    "Na", "Cl",  "C", "S",
                                          "ClH", "HO", "ClNa", "CS", "H2O", "0"};
  const std::vector<double> values = {0.0, 0.9, 2.2, 2.5, 2.6, 3.2, 3.44, 5.4};
  run_rounds(names, values, 20261216, 200, 60, 2);
}

// Values on and one ulp either side of every band edge, equal values, signed zeros, infinities
// and NaN; many copies sharing an id; few names, so covalent products are often listed already.
TEST_F(differential_test, ValueIndexAgreesOnBandEdgesCopiesAndOddValues) {
  const std::vector<std::string> names = {"", "C", "S", "CS", "C2S2", "0"};
  std::vector<double> values = {-0.0, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()};
  for (const double base : {0.0, 1.0, 2.2}) {
    for (const double edge : {0.0, 0.2, 0.5, 2.0, 2.1, -0.2, -0.5, -2.0, -2.1}) {
      const double value = base + edge;
      values.push_back(value);
      values.push_back(std::nextafter(value, -1e9));
      values.push_back(std::nextafter(value, 1e9));
    }
  }
  run_rounds(names, values, 42, 300, 50, 6);
}

// Lists where most entries bond with nothing: runs of copies of an inert value and single entries
// of other inert values interleaved, with a few entries that bond scattered among them, and
// entries added, erased and emptied between passes, so that what the search learns of inert
// values must follow the list as it changes.
TEST_F(differential_test, SearchPastBarriersOfInertEntriesMatchesTheWalk) {
  const std::vector<std::string> names = {"", "H", "O", "C", "S", "CS", "ClNa"};
  const std::vector<double> values = {1.0, 1.0, 1.0, 1.1, 1.3, 1.3, 5.0, 5.1, 5.25, 2.0, 7.2};
  run_rounds(names, values, 2027, 120, 80, 40);
}

// Inert values that products keep reaching and leaving: D and E form DE, which lies in the
// polar band of F and of the values near 1.1; F consumes it, and DEF lies in the covalent band
// of those values. Marks must come back and stay exactly as the walk finds pairs, while a few
// entries are added, erased and emptied between long runs of passes.
TEST_F(differential_test, MarksFollowProductsThatAppearAndAreConsumed) {
  const Molvane::element_map elements = make_elements({{"F", 1.3},
                                                       {"D", 0.95},
                                                       {"E", -1.12},
                                                       {"Qa", 1.0},
                                                       {"Qb", 1.05},
                                                       {"Qc", 1.1},
                                                       {"Qd", 1.15},
                                                       {"Qe", 1.19}});
  const std::vector<std::string> names = {"F", "D", "E", "Qa", "Qb", "Qc", "Qd", "Qe", "DE"};
  const std::vector<double> values = {1.3, 0.95, -1.12, 1.0, 1.05, 1.1, 1.15, 1.19, -0.17};
  run_rounds(names, values, 314, 150, 120, 30, elements, 20);
}

// Many entries of one value, each with a number of its own, that bond with nothing under the
// polar or ionic pass; products join them (their names scan to 0 in this table) while entries
// that reach them come and go, as in a long reaction whose products all lie apart. A pass that
// never bonds equal values marks such a value whole, and every entry of it, old or new, must
// follow the mark.
TEST_F(differential_test, EntriesOfAValueMarkedInertFollowItsMark) {
  struct marked_value_case {
    std::vector<double> values;
    std::uint32_t seed;
  };
  const std::vector<marked_value_case> cases = {
      // Polar: 0 reaches 0.6 to 2.0 and nothing else.
      {{0.0, 0.0, 0.0, 0.0, 0.6, 1.0, 1.5, 2.0, 0.3}, 11},
      // Ionic: 0 reaches beyond 2 either way; 0.2 and 1.0 only covalent and polar partners.
      {{0.0, 0.0, 0.0, 2.5, -2.2, 0.2, 1.0}, 12},
      // Signed zeros are one value; 5 and 5.1 lie apart from everything but each other.
      {{0.0, -0.0, 0.0, -0.0, 0.7, -0.6, 5.0, 5.1}, 13},
  };
  const Molvane::element_map elements = make_elements({{"F", 1.3}});
  const std::vector<std::string> names = {"A", "B", "C", "AB", "BC", "F"};
  for (const marked_value_case& c : cases) {
    SCOPED_TRACE(c.seed);
    run_rounds(names, c.values, c.seed, 30, 200, 12, elements, 4);
  }
}

// A reaction as a loop over the straightforward passes, looking the target up in the whole list
// after each pass that formed a product; -1 when it runs past max_formed.
std::int32_t reference_reaction(model& entries, const Molvane::element_map& elements,
                                const std::string& target, bool& found, std::int32_t max_formed) {
  if (find_in(entries, target) >= 0) {
    out_line("found chemical...");
    out_line("num_reactions=", 0);
    found = true;
    return 1;
  }
  std::int32_t formed = 0;
  for (;;) {
    int n = 0;
    for (const bonding_rule* rule : {&kPolarCovalentRule, &kCovalentRule, &kIonicRule}) {
      n = reference_pass(entries, elements, *rule);
      if (n > 0 && find_in(entries, target) >= 0) {
        out_line("found chemical...");
        found = true;
        return formed + 1;
      }
      if (n > 0) break;
    }
    if (n == 0) return formed;
    out_line("num_reactions=", n);
    if (++formed > max_formed) return -1;
  }
}

// Whole reactions on random lists, towards targets that are there from the start (counts of 0 and
// below included), that appear as a new product or as one merged into a listed entry, that never
// appear, and the empty name, which an emptied entry answers: the reaction stops where the
// straightforward loop does, with the same lines.
TEST_F(differential_test, ReactionsStopWhereALookupAfterEveryPassStops) {
  Molvane::element_map elements = standard_elements();
  const std::vector<std::string> names = {"H", "O", "Na", "Cl", "C", "S", "ClH", "HO", "ClNa"};
  const std::vector<std::string> targets = {"",    "H",           "ClH", "HO",    "ClNa",
                                            "H2O", "CS",          "S2",  "ClHNa", "Cl2",
                                            "O2",  "NeverFormed", "ClO", "CH",    "ClH2NaO"};
  const std::vector<double> values = {0.9, 2.2, 2.5, 2.6, 3.2, 3.44};
  std::mt19937 random(3711);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  int reached = 0;
  int compared = 0;
  for (int round = 0; round < 600; ++round) {
    model entries;
    // Up to 24 entries, so that lists past the walked size are searched through the index.
    const std::size_t size = 1 + pick(24);
    for (std::size_t i = 0; i < size; ++i) {
      Molvane::chemical c;
      c.name = names[pick(names.size())];
      c.count = static_cast<std::int32_t>(pick(6)) - 1;
      c.electronegativity =
          pick(3) == 0 ? values[pick(values.size())] : formula_electronegativity(c.name, elements);
      const std::size_t copies = pick(4) == 0 ? 2 : 1;
      for (std::size_t k = 0; k < copies; ++k) entries.push_back(c);
    }
    const std::string& target = targets[pick(targets.size())];
    Molvane::chemical_list list;
    for (const Molvane::chemical& c : entries) list.push_back(c);

    const std::int32_t counter = simulator.next_chemical_id;
    forget_output();
    bool reference_found = false;
    const std::int32_t reference_formed =
        reference_reaction(entries, elements, target, reference_found, 2000);
    if (reference_formed < 0) continue;
    const std::string reference_lines = printed();
    simulator.next_chemical_id = counter;
    forget_output();
    bool found = false;
    const std::int32_t formed = simulator.chemical_reaction(list, elements, target, found);
    SCOPED_TRACE(round);
    ASSERT_EQ(formed, reference_formed) << target;
    ASSERT_EQ(found, reference_found) << target;
    ASSERT_EQ(printed(), reference_lines) << target;
    ASSERT_EQ(describe(list), describe_model(entries)) << target;
    ++compared;
    if (found) ++reached;
  }
  // The rounds must have reached their targets often and missed them often.
  EXPECT_GT(reached, 100);
  EXPECT_GT(compared - reached, 100);
}

// The passes that mark values rather than entries must never bond equal values.
TEST_F(differential_test, PassesThatMarkValuesNeverBondEqualValues) {
  const double odd[] = {0.0,
                        -0.0,
                        1.0,
                        2.2,
                        -3.5,
                        std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::max()};
  for (const bonding_rule* rule : {&kPolarCovalentRule, &kCovalentRule, &kIonicRule}) {
    bool bonds_equal = false;
    for (const double x : odd) bonds_equal = bonds_equal || rule->accepts(x, x);
    EXPECT_EQ(rule->never_bonds_equal_values, !bonds_equal) << rule->name;
  }
}

}  // namespace
}  // namespace molvane::testing

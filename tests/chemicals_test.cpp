#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using chemicals_test = console_test;

TEST_F(chemicals_test, ComputeNameSortsAndSumsSymbols) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"CO2", "CO2"},
      {"H2O", "H2O"},
      {"OH2", "H2O"},
      {"HOH", "H2O"},
      {"NaCl", "ClNa"},
      {"HCl", "ClH"},
      {"NH3", "H3N"},
      {"NaOH", "HNaO"},
      {"H2SO4", "H2O4S"},
      {"CaCO3", "CCaO3"},
      {"C2H5OH", "C2H6O"},
      {"CO2CO2", "C2O4"},
      {"C12", "C12"},
      {"H1", "H"},
      {"H02", "H2"},
      {"H0O", "O"},
      {"Xx0", ""},
      {"100", ""},
      {"2H2O", "2H2O"},
      {"co2", "co2"},
      {"cab", "bca"},
      {"bca", "abc"},
      {"", ""},
      {"H0", ""},
      {"Uue", "Uue"},
      {"eUu", "Uue"},
      {"H O", " HO"},
      {"\xC3\xA9H", "H\xA9\xC3"},
      // Subscripts and totals hold at the signed 32-bit maximum.
      {"H99999999999", "H2147483647"},
      {"H2147483647H1", "H2147483647"},
      {"H2147483646H1", "H2147483647"},
      {"H000000000000000000003", "H3"},
  };
  for (const auto& [before, after] : cases) {
    Molvane::chemical c;
    c.name = before;
    c.count = 7;
    c.electronegativity = 1.5;
    const std::int32_t id = c.id;
    c.compute_name();
    EXPECT_EQ(c.name, after) << "formula: " << before;
    EXPECT_EQ(c.count, 7);
    EXPECT_EQ(c.electronegativity, 1.5);
    EXPECT_EQ(c.id, id);
  }
}

TEST_F(chemicals_test, ComputeNameDrawsNoNumber) {
  Molvane::chemical c;
  c.name = "NaCl";
  const std::int32_t counter = simulator.next_chemical_id;
  c.compute_name();
  EXPECT_EQ(simulator.next_chemical_id, counter);
}

TEST_F(chemicals_test, ElectronegativityScanStopsAtTheFirstUnrecognisedText) {
  const Molvane::element_map elements =
      make_elements({{"H", 2.25}, {"He", 0.5}, {"C", 2.5}, {"O", 3.5}, {"Na", 0.75}, {"Cl", 3.25}});
  const std::vector<std::pair<std::string, double>> cases = {
      {"CO2", 6.0},  {"OC", 6.0},   {"O2C", 3.5},     {"H2O", 2.25},  {"OH2", 5.75},   {"HOH", 8.0},
      {"NaCl", 4.0}, {"CH4", 4.75}, {"C6H12O6", 2.5}, {"HHe", 2.75},  {"QH", 0.0},     {"", 0.0},
      {"cab", 0.0},  {"2H", 0.0},   {"Hee", 0.0},     {"ClNa2", 4.0}, {"Cl2Na", 3.25},
  };
  for (const auto& [formula, expected] : cases) {
    EXPECT_EQ(formula_electronegativity(formula, elements), expected) << "formula: " << formula;
  }
}

TEST_F(chemicals_test, ElectronegativityScanMatchesLongerKeysLater) {
  // A pending text that matched nothing can still match a longer key.
  const Molvane::element_map elements = make_elements({{"QH", 1.0}, {"O", 2.0}});
  EXPECT_EQ(formula_electronegativity("QHO", elements), 3.0);
  // Keys longer than the short symbols a scan looks up without checking: a pending text matches
  // them up to the longest key's length, and the scan gives up only past it.
  const std::string twelve = "Qabcdefghijk";
  const std::string thirteen = "Qabcdefghijkl";
  const Molvane::element_map long_keys =
      make_elements({{"H", 1.0}, {twelve, 4.0}, {"Z" + std::string(8, '1'), 8.0}, {"O", 2.0}});
  const std::vector<std::pair<std::string, double>> cases = {
      {twelve + "H", 5.0},  {"H" + twelve + "O", 7.0}, {"Z11111111O", 10.0},
      {"ZZ11111111O", 0.0}, {thirteen + "H", 0.0},     {"X" + std::string(100000, 'x') + "H", 0.0},
      {"H2" + twelve, 1.0},
  };
  for (const auto& [formula, expected] : cases) {
    EXPECT_EQ(formula_electronegativity(formula, long_keys), expected) << "formula: " << formula;
  }
}

TEST_F(chemicals_test, CountsFollowAtoiClampedToThirtyTwoBits) {
  const std::vector<std::pair<std::string, std::int32_t>> cases = {
      {"3", 3},
      {"3abc", 3},
      {"abc", 0},
      {"-2", -2},
      {"+4", 4},
      {"", 0},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"-99999999999999999999999", -2147483647 - 1},
  };
  for (const auto& [word, expected] : cases) EXPECT_EQ(parse_count(word), expected) << word;
}

TEST_F(chemicals_test, AddCountSaturates) {
  const std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> cases = {
      {2147483647, 1, 2147483647},
      {2147483000, 2147483000, 2147483647},
      {-2147483647 - 1, -1, -2147483647 - 1},
      {-5, 3, -2},
  };
  for (const auto& [start, delta, expected] : cases) {
    Molvane::chemical_list list = make_list({{"H", start, 0}});
    list.add_count(list.front(), delta);
    EXPECT_EQ(list.at(list.front()).count, expected);
  }
}

// Runs one input command on the list with the given words on stdin.
void run_input(Molvane& simulator, Molvane::chemical_list& list,
               const Molvane::element_map& elements, const std::string& words) {
  std::cin.clear();
  std::istringstream in(words);
  std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
  Molvane::element_map table = elements;
  simulator.input(list, table);
  std::cin.rdbuf(saved);
}

TEST_F(chemicals_test, InputMergesIntoTheFirstEntryOfTheCanonicalName) {
  const Molvane::element_map elements =
      make_elements({{"H", 2.25}, {"He", 0.5}, {"C", 2.5}, {"O", 3.5}});
  Molvane::chemical_list list;
  run_input(simulator, list, elements, "CO2 3");
  run_input(simulator, list, elements, "O2C 2");
  run_input(simulator, list, elements, "OC 1");
  run_input(simulator, list, elements, "H2O 1");
  run_input(simulator, list, elements, "OH2 4");
  run_input(simulator, list, elements, "CO2 -2");
  EXPECT_EQ(describe(list), "CO2 3 6; CO 1 6; H2O 5 2.25");
  EXPECT_EQ(ids_of(list), (std::vector<std::int32_t>{1, 3, 4}));
  EXPECT_EQ(simulator.next_chemical_id, 6);
  const std::string prompts =
      "please enter a chemical...\nex: CO2 for carbon dioxide...\ninput> "
      "please enter the number of them you have...\nintpu> ";
  EXPECT_EQ(printed().substr(0, prompts.size() + 14), prompts + "add_chem(CO2)\n");
}

TEST_F(chemicals_test, InputAtTheEndOfInputAddsAnEmptyEntry) {
  const Molvane::element_map elements;
  Molvane::chemical_list list;
  run_input(simulator, list, elements, "");
  run_input(simulator, list, elements, "H0 5");
  EXPECT_EQ(describe(list), "emptied 5 0");
  EXPECT_NE(printed().find("add_chem()\n"), std::string::npos);
}

TEST_F(chemicals_test, ListFindsAndErasesTheFirstOfEqualNames) {
  Molvane::chemical_list list = make_list({{"A", 1, 0}, {"B", 2, 0}, {"A", 3, 0}, {"", 0, 0}});
  EXPECT_EQ(list.at(list.find("A")).count, 1);
  EXPECT_EQ(list.at(list.find("")).count, 0);
  EXPECT_EQ(list.find("a"), nullptr);
  list.erase(list.find("A"));
  EXPECT_EQ(list.at(list.find("A")).count, 3);
  list.empty_entry(list.find("B"));
  EXPECT_EQ(list.at(list.find("")).count, 0);
  EXPECT_EQ(list.find("B"), nullptr);
  EXPECT_EQ(describe(list), "emptied 0 0; A 3 0; emptied 0 0");
  EXPECT_EQ(list.at(list.front_live()).name, "A");
  EXPECT_EQ(list.next_live(list.front_live()), nullptr);
  list.clear();
  EXPECT_EQ(list.size(), 0u);
  EXPECT_EQ(list.front(), nullptr);
}

// Erasing most of a long list packs it (handles move); order, lookups, the live walk and the first
// empty entry must come through as a plain vector of the same entries has them.
TEST_F(chemicals_test, ListStaysRightWhileMostEntriesAreErased) {
  Molvane::chemical_list list;
  std::vector<entry> model;
  for (int i = 0; i < 3000; ++i) {
    // Three names in turn, every fifth entry without a name.
    const std::string name = i % 5 == 0 ? "" : std::string(1, static_cast<char>('A' + i % 3));
    Molvane::chemical c;
    c.name = name;
    c.count = i;
    list.push_back(c);
    model.push_back({name, i, 0.0});
    if (i % 7 == 3) {
      list.empty_entry(list.find(name));
      const auto first =
          std::find_if(model.begin(), model.end(), [&](const entry& e) { return e.name == name; });
      *first = {"", 0, 0.0};
    }
  }
  auto describe_model = [&] { return describe(make_list(model)); };
  for (int round = 0; !model.empty(); ++round) {
    // Each round erases the first entry of one name, or of no name.
    const std::string name =
        round % 4 == 3 ? "" : std::string(1, static_cast<char>('A' + round % 3));
    const auto first =
        std::find_if(model.begin(), model.end(), [&](const entry& e) { return e.name == name; });
    if (first == model.end()) {
      ASSERT_EQ(list.find(name), nullptr) << round;
      if (std::none_of(model.begin(), model.end(),
                       [](const entry& e) { return !e.name.empty(); })) {
        break;
      }
      continue;
    }
    ASSERT_EQ(list.at(list.find(name)).count, first->count) << round;
    list.erase(list.find(name));
    model.erase(first);
    ASSERT_EQ(list.size(), model.size());
    if (round % 97 == 0) {
      ASSERT_EQ(describe(list), describe_model()) << round;
    }
  }
  ASSERT_EQ(describe(list), describe_model());
  std::size_t live = 0;
  for (auto p = list.front_live(); p != nullptr; p = list.next_live(p)) ++live;
  EXPECT_EQ(live, list.live_size());
}

// The count show lists is kept as the list changes; a walk over every entry must agree with it
// after each of a long run of random changes, counts crossing 1 and saturating included.
TEST_F(chemicals_test, ListedCountMatchesAWalkAfterRandomChanges) {
  const std::vector<std::string> names = {"", "H", "O", "ClNa"};
  const std::vector<std::int32_t> counts = {-3, 0, 1, 2, 2147483647};
  const std::vector<std::int32_t> deltas = {-2, -1, 1, 2, 2147483647, -2147483647 - 1};
  std::mt19937 random(23);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  auto nth = [](const Molvane::chemical_list& list, std::size_t n) {
    auto p = list.front();
    while (n-- > 0) p = list.next(p);
    return p;
  };
  Molvane::chemical_list list;
  for (int step = 0; step < 5000; ++step) {
    const std::size_t op = list.size() == 0 ? 0 : pick(8);
    if (op < 3) {
      Molvane::chemical c;
      c.name = names[pick(names.size())];
      c.count = counts[pick(counts.size())];
      list.push_back(c);
    } else if (op < 5) {
      list.add_count(nth(list, pick(list.size())), deltas[pick(deltas.size())]);
    } else if (op == 5) {
      list.empty_entry(nth(list, pick(list.size())));
    } else if (op == 6) {
      list.erase(nth(list, pick(list.size())));
    } else if (pick(20) == 0) {
      list.clear();
    } else {
      Molvane::chemical_list copy = list;
      list = std::move(copy);
    }
    std::size_t walked = 0;
    for (auto p = list.front(); p != nullptr; p = list.next(p)) {
      const chemical_view c = list.at(p);
      if (!c.name.empty() && c.count >= 1) ++walked;
    }
    ASSERT_EQ(list.listed_count(), walked) << "step " << step;
  }
}

}  // namespace
}  // namespace molvane::testing

#include "formula.h"

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using formula_test = console_test;

TEST_F(formula_test, ComputeNameSortsAndSumsSymbols) {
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

// The canonical form as written out: totals in an ordered map of symbol strings.
std::string canonical_by_map(const std::string& formula) {
  std::map<std::string, std::int32_t> totals;
  for (std::size_t i = 0; i < formula.size();) {
    std::string symbol(1, formula[i++]);
    if (i < formula.size() && formula[i] >= 'a' && formula[i] <= 'z') symbol += formula[i++];
    std::int32_t subscript = 1;
    if (i < formula.size() && formula[i] >= '0' && formula[i] <= '9') {
      std::int64_t value = 0;
      for (; i < formula.size() && formula[i] >= '0' && formula[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (formula[i] - '0'), 2147483647);
      }
      subscript = static_cast<std::int32_t>(value);
    }
    totals[symbol] = saturating_add(totals[symbol], subscript);
  }
  std::string canonical;
  for (const auto& [symbol, total] : totals) {
    if (total <= 0) continue;
    canonical += symbol;
    if (total > 1) canonical += std::to_string(total);
  }
  return canonical;
}

// Formulas of many distinct symbols (every byte, with and without a second letter) in random,
// ascending and descending order, repeated symbols, zero and huge subscripts among them.
TEST_F(formula_test, CanonicalFormMatchesAnOrderedMapOnRandomSymbolOrders) {
  std::mt19937 random(11);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const std::vector<std::string> subscripts = {"",  "",   "",    "0",          "1",
                                               "2", "17", "007", "2147483647", "99999999999"};
  int settled_rounds = 0;
  int moved_rounds = 0;
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> symbols;
    for (std::size_t n = 1 + pick(round % 10 == 0 ? 3000 : 40); n > 0; --n) {
      std::string symbol(1, static_cast<char>(pick(256)));
      if (pick(2) == 0) symbol += static_cast<char>('a' + pick(26));
      symbols.push_back(symbol);
    }
    if (round % 3 == 1) std::sort(symbols.begin(), symbols.end());
    if (round % 3 == 2) std::sort(symbols.rbegin(), symbols.rend());
    std::string formula;
    for (const std::string& symbol : symbols) {
      // A symbol may swallow a lower-case letter that follows it; the reference reads it alike.
      formula += symbol + subscripts[pick(subscripts.size())];
    }
    bool settled;
    const std::string canonical = canonical_formula(formula, settled);
    ASSERT_EQ(canonical, canonical_by_map(formula)) << "round " << round;
    // A settled form is its own canonical form, which spares a pass applying it again.
    const bool fixed_point = canonical_formula(canonical) == canonical;
    ASSERT_TRUE(!settled || fixed_point) << "round " << round;
    settled_rounds += settled;
    moved_rounds += !fixed_point;
  }
  // Both kinds of form came up often.
  EXPECT_GT(settled_rounds, 20);
  EXPECT_GT(moved_rounds, 20);
}

TEST_F(formula_test, ElectronegativityScanStopsAtTheFirstUnrecognisedText) {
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

TEST_F(formula_test, ElectronegativityScanMatchesLongerKeysLater) {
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

// The scan as written out: the pending text grows a byte at a time and is looked up in the map
// wherever no lower-case letter follows.
double scan_by_lookups(const std::string& formula, const Molvane::element_map& elements) {
  std::string pending;
  double sum = 0.0;
  for (std::size_t i = 0; i < formula.size(); ++i) {
    pending += formula[i];
    if (i + 1 < formula.size() && formula[i + 1] >= 'a' && formula[i + 1] <= 'z') continue;
    const auto found = elements.find(pending);
    if (found == elements.end()) continue;
    sum += found->second.electronegativity;
    pending.clear();
  }
  return sum;
}

// Random tables of short, long and shared-prefix symbols (digits and capitals inside included), and
// formulas pieced together from those symbols and stray bytes.
TEST_F(formula_test, ElectronegativityScanMatchesLookupsOnRandomTables) {
  std::mt19937 random(7);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  const std::string bytes = "ABaab1";
  auto random_text = [&](std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += bytes[pick(bytes.size())];
    return text;
  };
  for (int table = 0; table < 200; ++table) {
    std::vector<std::pair<std::string, double>> rows;
    const std::size_t symbols = 1 + pick(12);
    for (std::size_t i = 0; i < symbols; ++i) {
      const std::size_t length = pick(4) == 0 ? 10 + pick(30) : 1 + pick(4);
      // Many symbols extend an earlier one, so prefixes are shared.
      std::string symbol = i > 0 && pick(2) == 0 ? rows[pick(i)].first : std::string();
      symbol += random_text(length);
      rows.push_back({symbol, static_cast<double>(i + 1)});
    }
    const Molvane::element_map elements = make_elements(rows);
    for (int f = 0; f < 50; ++f) {
      std::string formula;
      for (std::size_t pieces = pick(8); pieces > 0; --pieces) {
        formula += pick(3) == 0 ? random_text(1 + pick(3)) : rows[pick(rows.size())].first;
      }
      ASSERT_EQ(formula_electronegativity(formula, elements), scan_by_lookups(formula, elements))
          << "table " << table << ", formula " << formula;
    }
  }
}

}  // namespace
}  // namespace molvane::testing

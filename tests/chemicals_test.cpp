#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using chemicals_test = console_test;

TEST_F(chemicals_test, ComputeNameDrawsNoNumber) {
  Molvane::chemical c;
  c.name = "NaCl";
  const std::int32_t counter = simulator.next_chemical_id;
  c.compute_name();
  EXPECT_EQ(simulator.next_chemical_id, counter);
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

// Names that differ in a few bytes, as inputs of a series do, must spread over the name table's
// buckets: with 2^17 buckets the fullest one holds about ten of 100,000 names.
TEST_F(chemicals_test, NameHashSpreadsNamesOfASeries) {
  const std::vector<std::string> formats = {"H%d", "C%dH2", "C2H%dN3O4", "Qabcdefgh%d"};
  for (const std::string& format : formats) {
    std::vector<int> load(1 << 17);
    int fullest = 0;
    for (int k = 0; k < 100000; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, format.c_str(), k);
      fullest = std::max(fullest, ++load[name_hash(name) & (load.size() - 1)]);
    }
    EXPECT_LT(fullest, 40) << format;
  }
}

// The entries show lists are kept as the list changes, as a count and as a set of slots walked
// in order; both must agree with a walk over every entry after each of a long run of random
// changes, counts crossing 1 and saturating included. The long list spreads its listed entries
// thinly over many words of the set, with long gaps between them.
void expect_listed_follow_random_changes(std::uint32_t seed, int steps, std::size_t pushes,
                                         std::size_t listed_in, std::size_t clear_in,
                                         int check_every) {
  const std::vector<std::string> names = {"", "H", "O", "ClNa"};
  const std::vector<std::int32_t> deltas = {-2, -1, 1, 2, 2147483647, -2147483647 - 1};
  std::mt19937 random(seed);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  auto nth = [](const Molvane::chemical_list& list, std::size_t n) {
    auto p = list.front();
    while (n-- > 0) p = list.next(p);
    return p;
  };
  Molvane::chemical_list list;
  for (int step = 0; step < steps; ++step) {
    const std::size_t op = list.size() == 0 ? 0 : pick(pushes + 5);
    if (op < pushes) {
      Molvane::chemical c;
      c.name = names[pick(names.size())];
      // One entry in listed_in starts listed.
      c.count = pick(listed_in) == 0 ? 1 + static_cast<std::int32_t>(pick(3)) : -1;
      list.push_back(c);
    } else if (op < pushes + 2) {
      list.add_count(nth(list, pick(list.size())), deltas[pick(deltas.size())]);
    } else if (op == pushes + 2) {
      list.empty_entry(nth(list, pick(list.size())));
    } else if (op == pushes + 3) {
      list.erase(nth(list, pick(list.size())));
    } else if (pick(clear_in) == 0) {
      list.clear();
    } else {
      Molvane::chemical_list copy = list;
      list = std::move(copy);
    }
    if (step % check_every != 0 && step + 1 != steps) continue;
    std::vector<std::uint32_t> walked;
    for (auto p = list.front(); p != nullptr; p = list.next(p)) {
      const chemical_view c = list.at(p);
      if (!c.name.empty() && c.count >= 1) walked.push_back(p.slot());
    }
    std::vector<std::uint32_t> listed;
    for (auto p = list.front_listed(); p != nullptr; p = list.next_listed(p)) {
      listed.push_back(p.slot());
    }
    ASSERT_EQ(list.listed_count(), walked.size()) << "step " << step;
    ASSERT_EQ(listed, walked) << "step " << step;
  }
}

TEST_F(chemicals_test, ListedEntriesMatchAWalkAfterRandomChanges) {
  expect_listed_follow_random_changes(23, 5000, 3, 2, 20, 1);
  expect_listed_follow_random_changes(29, 20000, 60, 1000, 1000, 997);
}

// The bitmap against an ordered set, with members in clusters spread over four million slots, so
// that finding the next one crosses empty words and runs of empty summary words.
TEST(SlotBitmap, NextSetMatchesAnOrderedSetOverSparseSlots) {
  std::mt19937 random(7);
  auto pick = [&](std::uint32_t n) {
    return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(random);
  };
  slot_bitmap bitmap;
  std::set<std::uint32_t> reference;
  auto expect_next = [&](std::uint32_t from) {
    const auto it = reference.lower_bound(from);
    ASSERT_EQ(bitmap.next_set(from), it == reference.end() ? slot_bitmap::kNone : *it) << from;
  };
  for (int step = 0; step < 20000; ++step) {
    const std::uint32_t slot = (pick(16) << 18) + pick(pick(2) == 0 ? 64 : 300000);
    if (pick(3) == 0 && !reference.empty()) {
      auto it = reference.lower_bound(slot);
      if (it == reference.end()) it = reference.begin();
      bitmap.reset(*it);
      reference.erase(it);
    } else {
      bitmap.set(slot);
      reference.insert(slot);
    }
    // Taking out a slot that is not in the set changes nothing.
    if (reference.count(slot + 1) == 0) bitmap.reset(slot + 1);
    expect_next(0);
    expect_next(slot);
    expect_next(pick(1 << 23));
  }
  std::vector<std::uint32_t> walked;
  for (std::uint32_t s = bitmap.next_set(0); s != slot_bitmap::kNone; s = bitmap.next_set(s + 1)) {
    walked.push_back(s);
  }
  EXPECT_EQ(walked, std::vector<std::uint32_t>(reference.begin(), reference.end()));
}

}  // namespace
}  // namespace molvane::testing

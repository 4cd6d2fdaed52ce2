#include "panel_report.h"

#include <optional>
#include <string>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

// A session, and how many rows its last command changes (unset: not checked).
struct list_case {
  const char* what;
  std::string session;
  std::optional<std::size_t> last_changed;
};

// "input C1 1 input C2 1 ..." up to Cn.
std::string numbered_inputs(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "input C" + std::to_string(i) + " 1 ";
  return text;
}

// What show lists: "name count value" each.
std::vector<std::string> listed(const Molvane::chemical_list& list) {
  std::vector<std::string> rows;
  for (auto p = list.front(); p != nullptr; p = list.next(p)) {
    const chemical_view c = list.at(p);
    if (c.name.empty() || c.count < 1) continue;
    rows.push_back(c.name + ' ' + std::to_string(c.count) + ' ' +
                   std::to_string(c.electronegativity));
  }
  return rows;
}

using panel_report_test = console_test;

// After every command, the rows the panel held, with the reported changes applied, are the rows
// show lists; a command costs only the rows it changed.
TEST_F(panel_report_test, ListChangesKeepThePanelsRowsEqualToShow) {
  const std::vector<list_case> cases = {
      {"a second input adds to its row", "input H 2 input O 1 input H 3", 1},
      {"removing the first moves every row up", "input A 1 input B 1 input C 1 remove A", 2},
      {"an entry of count 0 is not listed", "input A 1 input X 0 input B 2 input Y 0", 0},
      {"a command that changes nothing", "input A 1 show help", 0},
      {"clear empties the rows", "input A 1 input B 1 clear", 0},
      {"the same entry again after clear", "input A 1 input B 1 clear input A 1", 1},
      {"beyond the rows listed nothing changes", numbered_inputs(250) + "input C251 1", 0},
      {"removing an early one brings the next one in", numbered_inputs(250) + "remove C10", 191},
      {"react replaces the list", "input H 2 input O 1 input Na 1 react H2O H O end", {}},
  };
  Molvane::element_map elements =
      make_elements({{"H", 2.2}, {"O", 3.44}, {"Na", 0.93}, {"C", 2.55}});
  for (const list_case& c : cases) {
    SCOPED_TRACE(c.what);
    feed(c.session);
    panel_report report([](const char*, const std::string&) {});
    Molvane::chemical_list list;
    std::vector<std::string> panel;
    panel_report::list_change change;
    bool quit = false;
    for (std::string word; read_word(word, word_kind::command);) {
      simulator.process_menu_choice(list, word, quit, elements);
      change = report.update_rows(list);
      panel.resize(change.size);
      for (const std::size_t at : change.changed) {
        const panel_report::list_row& row = report.rows()[at];
        panel[at] = row.name + ' ' + std::to_string(row.count) + ' ' +
                    std::to_string(row.electronegativity);
      }
      std::vector<std::string> shown = listed(list);
      ASSERT_EQ(change.named, shown.size()) << "after " << word;
      if (shown.size() > panel_report::kListed) shown.resize(panel_report::kListed);
      ASSERT_EQ(panel, shown) << "after " << word;
    }
    if (c.last_changed) {
      EXPECT_EQ(change.changed.size(), *c.last_changed);
    }
  }
}

}  // namespace
}  // namespace molvane::testing

#include "panel_report.h"

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "explainer.h"
#include "session_observers.h"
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

// The JSON strings that follow "name": in json, in order, unescaped (the sessions below need only
// \" and \\ undone); empty ones left out.
std::vector<std::string> strings_named(const std::string& json, const std::string& name) {
  std::vector<std::string> found;
  const std::string key = "\"" + name + "\":\"";
  for (std::size_t at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
    std::string text;
    for (at += key.size(); json[at] != '"'; ++at) {
      if (json[at] == '\\') ++at;
      text += json[at];
    }
    if (!text.empty()) found.push_back(text);
  }
  return found;
}

// The lines a reaction report tells: its formations' items and its outcome's parts.
std::string told_lines;
void tell_lines(const char* kind, const std::string& json) {
  if (std::string(kind) != "reaction") return;
  std::vector<std::string> lines = strings_named(json, "item");
  for (const char* part : {"outcome", "storedTarget", "back", "dropped"}) {
    for (const std::string& line : strings_named(json, part)) lines.push_back(line);
  }
  for (const std::string& line : lines) told_lines += line + '\n';
}

// The panel tells every reaction in the explainer's words: each kept formation's item, then the
// outcome's parts, are the lines --explain writes, so the page and the terminal cannot drift apart.
TEST_F(panel_report_test, ReactionsAreToldInTheExplainersWords) {
  const std::vector<std::string> sessions = {
      // Salt written as NaCl: its stored form formed at formation 1, the target missed.
      "input Na 2 input Cl 2 react NaCl Na Cl end",
      "input Na 2 input Cl 2 input He 1 react ClNa Na Cl end",
      "input H 4 input O 2 react H2O H O end react H2O H2O end",
      // Covalent pairs passed over because their product is listed already.
      "input C 1 input S 1 input CS 1 input I 1 react CI C S CS I end",
      // Nothing named: the list goes back to empty.
      "input H 2 input O 1 react H2 end",
      // Names the list does not hold, named as absent in both.
      "input H 2 react H2O H Q O Q end",
  };
  const Molvane::element_map elements = make_elements({{"H", 2.2},
                                                       {"O", 3.44},
                                                       {"Na", 0.93},
                                                       {"Cl", 3.16},
                                                       {"C", 2.55},
                                                       {"S", 2.58},
                                                       {"I", 2.58},
                                                       {"He", 0}});
  for (const std::string& session : sessions) {
    SCOPED_TRACE(session);
    simulator = Molvane();
    forget_errors();
    told_lines.clear();
    panel_report report(tell_lines);
    explainer explain;
    session_observers both;
    both.add(&report);
    both.add(&explain);
    simulator.observer = both.combined();
    word_watchers words;
    words.add(&report);
    words.add(&explain);
    watch_words(words.combined());
    Molvane::chemical_list list;
    Molvane::element_map table = elements;
    both.session_started(list, table);
    bool quit = false;
    feed(session);
    for (std::string word; read_word(word, word_kind::command);) {
      simulator.process_menu_choice(list, word, quit, table);
      both.command_done(list);
    }
    watch_words(nullptr);
    // The program's own "not found" lines are no part of the explanation.
    std::string explained;
    std::istringstream errors(printed_errors());
    for (std::string line; std::getline(errors, line);) {
      if (!line.starts_with("*** ")) explained += line + '\n';
    }
    EXPECT_NE(told_lines, "");
    EXPECT_EQ(told_lines, explained);
  }
}

}  // namespace
}  // namespace molvane::testing

#include "completion.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using completion_test = console_test;

struct completion_case {
  word_kind awaited;
  std::string line_before;
  std::string partial;
  std::vector<std::string> expected;
};

TEST_F(completion_test, OffersTheWordsThatFitWhereTheCursorStands) {
  Molvane::chemical_list chemicals =
      make_list({{"ClNa", 2, 4.1}, {"Cl", 1, 3.2}, {"H2O", 0, 2.2}, {"", 0, 0}, {"ClNa", 1, 4.1}});
  const Molvane::element_map elements =
      make_elements({{"H", 2.2}, {"He", 0}, {"Hf", 1.3}, {"Cl", 3.16}, {"Na", 0.93}, {"O", 3.44}});
  const std::vector<completion_case> cases = {
      {word_kind::command, "", "re", {"react", "remove"}},
      {word_kind::command,
       "",
       "",
       {"clear", "delete", "exit", "help", "info", "input", "quit", "react", "remove", "show"}},
      {word_kind::command, "", "x", {}},
      // Names from the list, once each, emptied entries left out; entries of any count.
      {word_kind::command, "remove ", "Cl", {"Cl", "ClNa"}},
      {word_kind::command, "deleteall ", "H", {"H2O"}},
      {word_kind::command, "react ", "H", {"H2O"}},
      {word_kind::command, "react H2O ", "", {"Cl", "ClNa", "H2O", "end"}},
      {word_kind::command, "react H2O Cl ClNa end ", "sh", {"show"}},
      {word_kind::command, "react end ", "e", {"end"}},
      {word_kind::command, "help ", "in", {"info", "input"}},
      {word_kind::command, "info ", "q", {"quit"}},
      // A formula is completed at its last symbol.
      {word_kind::command, "input ", "H", {"H", "He", "Hf"}},
      {word_kind::command, "input ", "NaC", {"NaCl"}},
      {word_kind::command, "input ", "H2O", {"H2O"}},
      {word_kind::command, "input ", "", {"Cl", "H", "He", "Hf", "Na", "O"}},
      {word_kind::command, "input H ", "", {}},
      {word_kind::command, "input H 2 ", "sh", {"show"}},
      {word_kind::command, "show clear ", "ex", {"exit"}},
      // Where the program is inside a command, the line goes on from there.
      {word_kind::formula, "", "N", {"Na"}},
      {word_kind::count, "", "", {}},
      {word_kind::count, "3 ", "sh", {"show"}},
      {word_kind::removed_name, "", "C", {"Cl", "ClNa"}},
      {word_kind::react_target, "", "H", {"H2O"}},
      {word_kind::react_name, "Cl ", "e", {"end"}},
      {word_kind::react_name, "end ", "in", {"info", "input"}},
      {word_kind::topic, "", "s", {"show"}},
  };
  for (const completion_case& c : cases) {
    EXPECT_EQ(completions(c.awaited, c.line_before, c.partial, chemicals, elements), c.expected)
        << "line: '" << c.line_before << c.partial << "'";
  }
}

TEST_F(completion_test, KeepsWhatEnterDoesAndWhatTheTerminalShows) {
  // help and info complete without a blank, so Enter still gives the summary.
  const std::vector<std::tuple<word_kind, std::string, std::string, bool>> blanks = {
      {word_kind::command, "", "help", false}, {word_kind::command, "show ", "info", false},
      {word_kind::command, "", "input", true}, {word_kind::command, "help ", "help", true},
      {word_kind::topic, "", "info", true},    {word_kind::command, "remove ", "help", true},
  };
  for (const auto& [awaited, line_before, completed, blank] : blanks) {
    EXPECT_EQ(blank_after(awaited, line_before, completed), blank) << line_before << completed;
  }
  const ctype_locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.set());
  const std::vector<std::pair<std::string, std::string>> shown = {
      {"NaCl", "NaCl"},
      {"X\x1b]2;title\x07", "X^[]2;title^G"},
      {std::string("a\0b\x7f", 4), "a^@b^?"},
      {"caf\xc3\xa9 \xe2\x80\x8d", "caf\xc3\xa9 \xe2\x80\x8d"},
      // C1 controls (U+009B is CSI) and the controls that reorder a line.
      {"X\xc2\x9b"
       "2J\xc2\x80\xc2\x9f",
       "X<U+009B>2J<U+0080><U+009F>"},
      {"a\xe2\x80\xae"
       "b\xe2\x80\xaa\xe2\x80\xac",
       "a<U+202E>b<U+202A><U+202C>"},
      {"\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\x8e\xe2\x80\x8f", "<U+2066><U+2069><U+200E><U+200F>"},
      // Bytes that are no character here, a raw CSI among them.
      {"Y\x9b"
       "2J\xe9",
       "Y\\x9B2J\\xE9"},
  };
  for (const auto& [candidate, expected] : shown) EXPECT_EQ(shown_in_list(candidate), expected);
}

// An 8-bit locale built for the test, where a byte from 0x80 to 0x9f is a C1 control itself.
TEST_F(completion_test, ListsC1BytesEscapedInAnEightBitLocale) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("molvane_locales_" + std::to_string(getpid()));
  const std::string command =
      "localedef -i en_US -f ISO-8859-1 '" + folder.string() + "/en_US.ISO-8859-1' >/dev/null 2>&1";
  std::filesystem::create_directories(folder);
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot build ISO-8859-1";
  setenv("LOCPATH", folder.c_str(), 1);
  {
    const ctype_locale latin1("en_US.ISO-8859-1");
    ASSERT_TRUE(latin1.set());
    EXPECT_EQ(shown_in_list("Y\x9b"
                            "2J\x85\xe9"),
              "Y<U+009B>2J<U+0085>\xe9");
  }
  unsetenv("LOCPATH");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace molvane::testing

/*
 * Checks how the bytes of a session file are read: split into typed lines, notes and pauses,
 * stripped down to a note's words, searched for the first byte that is not text, and described by
 * their first line. Each test walks a table of inputs and expected results and calls one function
 * per row, with no state shared between rows. The split is compared through a small owning copy of
 * each line, which also gives failures a readable form.
 */
#include "session_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace molvane::testing {
namespace {

using kind = session_line_kind;
using namespace std::string_literals;

// A line as the tests write it: what it is and its text.
struct line {
  kind is;
  std::string text;
  // Lets EXPECT_EQ compare whole vectors: rows match only when kind, text and order all agree.
  bool operator==(const line&) const = default;
};

// Copies each text into its own string, so the result does not depend on the bytes once it is
// returned.
std::vector<line> lines_of(std::string_view bytes) {
  std::vector<line> lines;
  for (const session_line& read : session_lines(bytes))
    lines.push_back({read.kind, std::string(read.text)});
  return lines;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of line. A
// kind other than typed or note prints as a pause.
void PrintTo(const line& l, std::ostream* out) {
  *out << (l.is == kind::typed  ? "typed"
           : l.is == kind::note ? "note"
                                : "pause")
       << " \"" << l.text << '"';
}

TEST(SessionFile, SplitsLinesAndTellsNotesAndPausesFromTypedLines) {
  struct split_case {
    const char* what;
    std::string bytes;
    std::vector<line> expected;
  };
  // A row with a NUL needs the s suffix: "a\0b\n"s holds four bytes, while the plain literal would
  // become the string "a". A CR is dropped only right before an LF, so the final "show\r" keeps
  // its own.
  const std::vector<split_case> cases = {
      {"an empty file", "", {}},
      {"a last line without a newline",
       "input H 2\nshow",
       {{kind::typed, "input H 2"}, {kind::typed, "show"}}},
      {"blank lines are typed, the end is no line",
       "\n\nshow\n\n",
       {{kind::typed, ""}, {kind::typed, ""}, {kind::typed, "show"}, {kind::typed, ""}}},
      {"a note", "# Task 1: make salt\n", {{kind::note, "# Task 1: make salt"}}},
      {"a note of a # alone, and of two", "#\n##\n", {{kind::note, "#"}, {kind::note, "##"}}},
      {"a pause with text", "#? What forms first?\n", {{kind::pause, "#? What forms first?"}}},
      {"a pause without text", "#?\nshow\n", {{kind::pause, "#?"}, {kind::typed, "show"}}},
      {"# inside a line is typed",
       "input H 2 # two atoms\n",
       {{kind::typed, "input H 2 # two atoms"}}},
      {"# after a blank is typed",
       " # indented\n\t#?\n",
       {{kind::typed, " # indented"}, {kind::typed, "\t#?"}}},
      {"CR LF line ends",
       "# note\r\n#?\r\nshow\r\n\r\n",
       {{kind::note, "# note"}, {kind::pause, "#?"}, {kind::typed, "show"}, {kind::typed, ""}}},
      {"CR LF with a last line without one",
       "show\r\nexit",
       {{kind::typed, "show"}, {kind::typed, "exit"}}},
      {"a CR elsewhere stays in the line",
       "a\rb\nshow\r",
       {{kind::typed, "a\rb"}, {kind::typed, "show\r"}}},
      {"a byte order mark belongs to no line",
       "\xEF\xBB\xBF# Lesson\nshow\n",
       {{kind::note, "# Lesson"}, {kind::typed, "show"}}},
      {"a byte order mark after the start is the line's",
       "show\n\xEF\xBB\xBF# x\n",
       {{kind::typed, "show"}, {kind::typed, "\xEF\xBB\xBF# x"}}},
      {"a NUL stays in its line", "a\0b\n"s, {{kind::typed, "a\0b"s}}},
  };
  for (const split_case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.expected) << c.what;
}

TEST(SessionFile, NoteWordsLeaveOutTheMarkAndTheBlanksAround) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"# Task 1: make salt ", "Task 1: make salt"},
      {"#Task", "Task"},
      {"#\t x \t", "x"},
      {"#", ""},
      {"##", "#"},
      {"#?", ""},
      {"#?  Which pass takes H and O? \t", "Which pass takes H and O?"},
      {"#?x", "x"},
      {"#??", "?"},
      {"show # not a note", ""},
      {"", ""},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(note_words(text), words) << text;
}

// The offset is where the bad sequence starts, not where it breaks: "ok\xE2\x82" gives 2. Control
// bytes other than NUL pass, so the zipped row gives 5, the place of its NUL.
TEST(SessionFile, TextIsUtf8WithoutNul) {
  const std::size_t none = std::string_view::npos;
  // A \x escape takes every hex digit after it, so the character that follows one must not be such
  // a digit.
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", none},
      {"input H 2\n# note\n", none},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", none},            // two, three and four bytes
      {"\xEF\xBB\xBF# Lesson", none},                                 // a byte order mark
      {"\xC2\x80 \xED\x9F\xBF \xEE\x80\x80 \xF4\x8F\xBF\xBF", none},  // the edges that are text
      {"a\0b"s, 1},                                                   // NUL
      {"#\0 \0"s, 1},       // UTF-16 without a byte order mark
      {"\xFF\xFE#\0"s, 0},  // UTF-16 with one
      {"caf\xE9\n", 3},     // Latin-1
      {"ab\x80", 2},        // a continuation byte alone
      {"\xC0\x80", 0},      // overlong forms
      {"\xC1\xBF", 0},
      {"\xE0\x9F\xBF", 0},
      {"\xF0\x8F\xBF\xBF", 0},
      {"x\xED\xA0\x80", 1},     // a surrogate
      {"\xF4\x90\x80\x80", 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"ok\xE2\x82", 2},         // cut short at the end
      {"\xE2\x82x", 0},          // cut short by a letter
      {"PK\x03\x04\x14\0"s, 5},  // a zipped document
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(first_non_text_byte(bytes), expected) << ::testing::PrintToString(bytes);
  }
}

// Only the first line counts, and a pause there gives no description. A byte order mark before it
// and the CR of its line end are left out.
TEST(SessionFile, DescriptionIsTheFirstLineWhenItIsANote) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"# Lesson 1: bands and d\ninput H 4\n", "Lesson 1: bands and d"},
      {"\xEF\xBB\xBF# With a mark\r\nshow\r\n", "With a mark"},
      {"# Alone", "Alone"},
      {"#? A question first\nshow\n", ""},
      {"show\n# Too late\n", ""},
      {"\n# After a blank line\n", ""},
      {"", ""},
  };
  for (const auto& [bytes, description] : cases) {
    EXPECT_EQ(session_description(bytes), description) << bytes;
  }
}

}  // namespace
}  // namespace molvane::testing

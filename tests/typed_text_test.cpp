#include "typed_text.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

TEST(TypedText, EveryByteTypedReachesTheProgramAsTyped) {
  const ctype_locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.set());
  const std::vector<std::string> typed = {
      "input NaCl 1",
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // two, three and four bytes
      "Na\xe9"
      "Cl",                                     // a lead byte cut short by a letter
      "\x80\xbf",                               // continuation bytes alone
      "\xc0\x80 \xe0\x80\xaf",                  // overlong forms
      "\xed\xa0\x80 \xed\xb3\xa9",              // surrogates, one of them a kept byte's own
      "\xf4\x90\x80\x80 \xf8\x88\x80\x80\x80",  // beyond U+10FFFF
      "\xff\xfe",
      "end\xe2\x82",  // unfinished at the end
      std::string("a\0b", 3),
  };
  for (const std::string& bytes : typed) {
    EXPECT_EQ(typed_bytes(typed_characters(bytes)), bytes) << bytes;
  }
}

TEST(TypedText, ABrokenSequenceKeepsTheCharacterAfterIt) {
  const ctype_locale utf8("C.UTF-8");
  ASSERT_TRUE(utf8.set());
  EXPECT_EQ(typed_characters("Na\xe9"
                             "Cl"),
            (std::wstring{L'N', L'a', byte_character(0xe9), L'C', L'l'}));
  EXPECT_EQ(typed_characters("\xe2\x82"
                             "A\xc3\xa9"),
            (std::wstring{byte_character(0xe2), byte_character(0x82), L'A', L'\u00e9'}));
  // Each character is ready as soon as its last byte is in.
  typed_decoder decoder;
  wchar_t character = 0;
  decoder.push('\xe9');
  EXPECT_FALSE(decoder.next(character));
  decoder.push('C');
  ASSERT_TRUE(decoder.next(character));
  EXPECT_EQ(byte_of(character), 0xe9);
  ASSERT_TRUE(decoder.next(character));
  EXPECT_EQ(character, L'C');
  EXPECT_FALSE(decoder.next(character));
}

TEST(TypedText, EscapedForTerminalCanNeitherDriveNorReorderTheScreen) {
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
  for (const auto& [candidate, expected] : shown)
    EXPECT_EQ(escaped_for_terminal(candidate), expected);
  // The plain program's locale, C, has no character above ASCII: each such byte shows as itself.
  const ctype_locale plain("C");
  ASSERT_TRUE(plain.set());
  EXPECT_EQ(escaped_for_terminal("caf\xc3\xa9\x1b[2J"), "caf\\xC3\\xA9^[[2J");
}

// An 8-bit locale built for the test, where a byte from 0x80 to 0x9f is a C1 control itself.
TEST(TypedText, EscapesC1BytesInAnEightBitLocale) {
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
    EXPECT_EQ(escaped_for_terminal("Y\x9b"
                                   "2J\x85\xe9"),
              "Y<U+009B>2J<U+0085>\xe9");
  }
  unsetenv("LOCPATH");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace molvane::testing

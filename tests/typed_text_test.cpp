#include "typed_text.h"

#include <string>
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

}  // namespace
}  // namespace molvane::testing

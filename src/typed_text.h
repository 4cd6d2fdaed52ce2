#ifndef MOLVANE_TYPED_TEXT_H_
#define MOLVANE_TYPED_TEXT_H_

#include <cwchar>
#include <string>
#include <string_view>

namespace molvane {

// Typed bytes as the wide characters the line editor holds, decoded in the locale's encoding. A
// byte that is no character there is kept as a character of its own, a lone surrogate that no
// encoding gives, so that the line goes back to exactly the bytes typed.
class typed_decoder {
 public:
  // Takes the next byte; afterwards next() gives the characters it completed, if any.
  void push(char byte);
  // Gives the bytes of an unfinished character as characters of their own.
  void finish();
  // The next character decoded, if one is ready.
  bool next(wchar_t& character);

 private:
  // Keeps the pending bytes as characters of their own.
  void keep_pending_as_bytes();

  std::mbstate_t state_{};
  // The bytes of the character being decoded.
  std::string pending_;
  // Characters decoded and not yet taken, in order.
  std::wstring ready_;
};

// The character that stands for a byte the locale cannot decode.
wchar_t byte_character(unsigned char byte);
// The byte a character stands for, or -1 when it is a character of the locale.
int byte_of(wchar_t character);
// The bytes the characters stand for: encoded in the locale, kept bytes as they were.
std::string typed_bytes(std::wstring_view characters);
// The characters of bytes as the line editor holds them.
std::wstring typed_characters(std::string_view bytes);
// Text from outside (a table's symbols, a file name) as a terminal may be given it, decoded in the
// locale, so that it can neither drive the terminal nor reorder the screen: C0 controls as ^X, C1
// controls and direction controls as <U+XXXX>, bytes that are no character as \xXX.
std::string escaped_for_terminal(std::string_view text);

}  // namespace molvane

#endif  // MOLVANE_TYPED_TEXT_H_

// Reads arbitrary bytes as a session file, checking that its lines and their line ends give the
// bytes back, that each line's kind and a note's words follow from its first bytes, and that
// what is called text is what a decoder of code points accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "session_file.h"

namespace {

using molvane::session_line_kind;

void check(bool condition) {
  if (!condition) std::abort();
}

// The end of the well-formed character at bytes[at], or 0: by the code point it encodes.
std::size_t decoded_end(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead == 0) return 0;
  if (lead < 0x80) return at + 1;
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead >= 0xF8 || at + length > bytes.size()) return 0;
  std::uint32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return at + length;
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  std::size_t text_end = 0;
  while (text_end < bytes.size()) {
    const std::size_t next = decoded_end(bytes, text_end);
    if (next == 0) break;
    text_end = next;
  }
  check(molvane::first_non_text_byte(bytes) ==
        (text_end == bytes.size() ? std::string_view::npos : text_end));

  std::string_view rest = bytes;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  for (const molvane::session_line& line : molvane::session_lines(bytes)) {
    // Each line stands next in the bytes, followed by its line end or by the end.
    check(line.text.data() == rest.data() && rest.starts_with(line.text));
    rest.remove_prefix(line.text.size());
    check(line.text.find('\n') == std::string_view::npos);
    if (rest.starts_with("\r\n")) {
      rest.remove_prefix(2);
    } else if (rest.starts_with('\n')) {
      // A carriage return just before the feed would belong to the line end.
      check(!line.text.ends_with('\r'));
      rest.remove_prefix(1);
    } else {
      check(rest.empty());
    }
    const bool note = line.text.starts_with('#');
    check(line.kind == (!note                         ? session_line_kind::typed
                        : line.text.starts_with("#?") ? session_line_kind::pause
                                                      : session_line_kind::note));
    const std::string_view words = molvane::note_words(line.text);
    check(note || words.empty());
    if (!words.empty()) {
      check(words.data() > line.text.data() &&
            words.data() + words.size() <= line.text.data() + line.text.size());
      check(!blank(words.front()) && !blank(words.back()));
    }
  }
  check(rest.empty());
  return 0;
}

#include "typed_text.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace molvane {

namespace {

// Bytes the locale cannot decode become U+DC00 + the byte: lone surrogates, which no encoding
// decodes to, so they cannot be mistaken for a character typed.
constexpr wchar_t kFirstByteCharacter = 0xDC00;

// C1 controls, which a terminal may obey as it obeys ESC sequences (U+009B is CSI).
bool is_c1_control(std::uint32_t code) {
  return code >= 0x80 && code <= 0x9f;
}

// The marks, embeddings, overrides and isolates that reorder the text around them on a screen.
bool is_direction_control(std::uint32_t code) {
  return code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
         (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

wchar_t byte_character(unsigned char byte) {
  return static_cast<wchar_t>(kFirstByteCharacter + byte);
}

int byte_of(wchar_t character) {
  if (character < kFirstByteCharacter || character > kFirstByteCharacter + 0xFF) return -1;
  return static_cast<int>(character - kFirstByteCharacter);
}

void typed_decoder::push(char byte) {
  pending_ += byte;
  wchar_t decoded = 0;
  const std::size_t used = std::mbrtowc(&decoded, &byte, 1, &state_);
  if (used == static_cast<std::size_t>(-2)) return;
  if (used == static_cast<std::size_t>(-1)) {
    // The byte that broke the sequence may begin the next character: it is decoded afresh.
    state_ = std::mbstate_t{};
    if (pending_.size() == 1) {
      keep_pending_as_bytes();
      return;
    }
    pending_.pop_back();
    keep_pending_as_bytes();
    push(byte);
    return;
  }
  // A character is kept only if it encodes back to the same bytes (an encoder may accept more
  // than it gives back) and is not one of the characters that stand for bytes.
  if (byte_of(decoded) < 0 && typed_bytes(std::wstring_view(&decoded, 1)) == pending_) {
    ready_ += decoded;
    pending_.clear();
    return;
  }
  keep_pending_as_bytes();
}

void typed_decoder::finish() {
  state_ = std::mbstate_t{};
  keep_pending_as_bytes();
}

bool typed_decoder::next(wchar_t& character) {
  if (ready_.empty()) return false;
  character = ready_.front();
  ready_.erase(0, 1);
  return true;
}

void typed_decoder::keep_pending_as_bytes() {
  for (const char byte : pending_) ready_ += byte_character(static_cast<unsigned char>(byte));
  pending_.clear();
}

std::string typed_bytes(std::wstring_view characters) {
  std::string bytes;
  std::mbstate_t state{};
  char encoded[MB_LEN_MAX];
  for (const wchar_t character : characters) {
    const int byte = byte_of(character);
    if (byte >= 0) {
      bytes += static_cast<char>(byte);
      continue;
    }
    const std::size_t size = std::wcrtomb(encoded, character, &state);
    if (size != static_cast<std::size_t>(-1)) bytes.append(encoded, size);
  }
  return bytes;
}

std::wstring typed_characters(std::string_view bytes) {
  typed_decoder decoder;
  std::wstring characters;
  wchar_t character;
  for (const char byte : bytes) {
    decoder.push(byte);
    while (decoder.next(character)) characters += character;
  }
  decoder.finish();
  while (decoder.next(character)) characters += character;
  return characters;
}

std::string escaped_for_terminal(std::string_view text) {
  std::string shown;
  char escaped[16];
  for (const wchar_t character : typed_characters(text)) {
    const auto code = static_cast<std::uint32_t>(character);
    if (const int byte = byte_of(character); byte >= 0) {
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(byte));
      shown += escaped;
    } else if (code < 0x20 || code == 0x7f) {
      shown += '^';
      shown += static_cast<char>(code ^ 0x40);
    } else if (is_c1_control(code) || is_direction_control(code)) {
      std::snprintf(escaped, sizeof escaped, "<U+%04X>", static_cast<unsigned>(code));
      shown += escaped;
    } else {
      shown += typed_bytes(std::wstring_view(&character, 1));
    }
  }
  return shown;
}

}  // namespace molvane

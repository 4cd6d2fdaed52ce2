#include "typed_text.h"

#include <climits>

namespace molvane {

namespace {

// Bytes the locale cannot decode become U+DC00 + the byte: lone surrogates, which no encoding
// decodes to, so they cannot be mistaken for a character typed.
constexpr wchar_t kFirstByteCharacter = 0xDC00;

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

}  // namespace molvane

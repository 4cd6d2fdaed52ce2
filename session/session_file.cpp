#include "session_file.h"

namespace molvane {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the well-formed UTF-8 character that bytes begin with, or 0 when they begin none
// or begin with NUL. The second byte's range rules out overlong forms, surrogates and code points
// past U+10FFFF, as the Unicode standard's table of well-formed sequences does.
std::size_t character_length(std::string_view bytes) {
  const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return lead == 0 ? 0 : 1;
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length || at(1) < second_low || at(1) > second_high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (at(i) < 0x80 || at(i) > 0xBF) return 0;
  }
  return length;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

// The text without blanks and tabs at either end.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

// The first line of bytes (its line end dropped), and where the next one starts.
std::string_view first_line(std::string_view bytes, std::size_t& next) {
  const std::size_t feed = bytes.find('\n');
  std::string_view line = bytes.substr(0, feed);
  next = feed == std::string_view::npos ? bytes.size() : feed + 1;
  if (feed != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view without_byte_order_mark(std::string_view bytes) {
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  return bytes;
}

}  // namespace

std::size_t first_non_text_byte(std::string_view bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Most of a session file is ASCII.
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte != 0 && byte < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = character_length(bytes.substr(at));
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

session_line_kind kind_of_line(std::string_view line) {
  if (!line.starts_with('#')) return session_line_kind::typed;
  return line.starts_with("#?") ? session_line_kind::pause : session_line_kind::note;
}

std::string_view note_words(std::string_view line) {
  switch (kind_of_line(line)) {
    case session_line_kind::typed:
      return {};
    case session_line_kind::note:
      return trimmed(line.substr(1));
    case session_line_kind::pause:
      return trimmed(line.substr(2));
  }
  return {};
}

std::vector<session_line> session_lines(std::string_view bytes) {
  bytes = without_byte_order_mark(bytes);
  std::vector<session_line> lines;
  std::size_t next = 0;
  while (!bytes.empty()) {
    const std::string_view line = first_line(bytes, next);
    lines.push_back({kind_of_line(line), line});
    bytes.remove_prefix(next);
  }
  return lines;
}

std::string_view session_description(std::string_view bytes) {
  std::size_t next = 0;
  const std::string_view line = first_line(without_byte_order_mark(bytes), next);
  return kind_of_line(line) == session_line_kind::note ? note_words(line) : std::string_view{};
}

}  // namespace molvane

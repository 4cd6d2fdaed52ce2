// Runs a session in-process with the page's panel report following it, and checks that every
// text the report writes is one well-formed JSON value and that the rows it keeps for the panel
// are the ones show lists. The bytes before a line "%%" are element rows "symbol value" (any
// value strtod reads, inf and nan included), the rest standard input, with digit runs cut to one
// digit so no input asks for billions of formations.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <string_view>

#include "app.h"
#include "console.h"
#include "panel_report.h"
#include "session_streams.h"

namespace {

molvane::Molvane::element_map elements_from(const std::string& rows) {
  molvane::Molvane::element_map elements;
  std::istringstream in(rows);
  std::string symbol;
  std::string value;
  while (in >> symbol >> value) {
    molvane::Molvane::element e;
    e.symbol = symbol;
    e.electronegativity = std::strtod(value.c_str(), nullptr);
    elements[symbol] = e;
  }
  return elements;
}

// A strict reader of one JSON value (RFC 8259; string bytes from 0x80 on are taken as they are).
class json_reader {
 public:
  explicit json_reader(const std::string& text) : text_(text) {}
  bool whole() { return value() && (space(), at_ == text_.size()); }

 private:
  void space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool take(char c) {
    space();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  bool word(const char* w) {
    const std::string_view expected(w);
    if (text_.compare(at_, expected.size(), expected) != 0) return false;
    at_ += expected.size();
    return true;
  }
  bool digits() {
    const std::size_t from = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > from;
  }
  bool number() {
    if (text_[at_] == '-') ++at_;
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return false;
    }
    if (at_ < text_.size() && text_[at_] == '.' && (++at_, !digits())) return false;
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return false;
    }
    return true;
  }
  bool string() {
    if (!take('"')) return false;
    while (at_ < text_.size()) {
      const unsigned char c = text_[at_++];
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at_ >= text_.size()) return false;
      const char escaped = text_[at_++];
      if (escaped == 'u') {
        for (int i = 0; i < 4; ++i) {
          if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_++]))) {
            return false;
          }
        }
      } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }
  template <class Item>
  bool sequence(char close, Item item) {
    if (take(close)) return true;
    do {
      if (!item()) return false;
    } while (take(','));
    return take(close);
  }
  bool value() {
    if (++depth_ > 64) return false;
    space();
    if (at_ >= text_.size()) return false;
    bool good;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      good = sequence('}', [this] { return string() && take(':') && value(); });
    } else if (c == '[') {
      ++at_;
      good = sequence(']', [this] { return value(); });
    } else if (c == '"') {
      good = string();
    } else if (c == 't' || c == 'f' || c == 'n') {
      good = word("true") || word("false") || word("null");
    } else {
      good = number();
    }
    --depth_;
    return good;
  }

  const std::string& text_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

void check_json(const char* /*kind*/, const std::string& json) {
  if (!json_reader(json).whole()) std::abort();
}

// The rows the report holds after a command are the first ones show lists, bit for bit.
void check_rows(const molvane::panel_report& report,
                const molvane::Molvane::chemical_list& chemicals) {
  std::size_t at = 0;
  for (auto p = chemicals.front(); p != nullptr; p = chemicals.next(p)) {
    const molvane::chemical_view c = chemicals.at(p);
    if (c.name.empty() || c.count < 1) continue;
    if (at == molvane::panel_report::kListed) break;
    if (at >= report.rows().size()) std::abort();
    const molvane::panel_report::list_row& row = report.rows()[at++];
    if (row.name != c.name || row.count != c.count ||
        std::memcmp(&row.electronegativity, &c.electronegativity, sizeof(double)) != 0) {
      std::abort();
    }
  }
  if (at != report.rows().size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Records draw their numbers through the simulator, element records included.
  molvane::Molvane simulator;
  molvane::sim = &simulator;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = bytes.find("\n%%\n");
  std::string input = bytes;
  molvane::Molvane::element_map elements;
  if (separator != std::string::npos) {
    elements = elements_from(bytes.substr(0, separator));
    input = bytes.substr(separator + 4);
  }

  const molvane::fuzzing::session_streams streams(molvane::fuzzing::with_short_numbers(input));

  molvane::panel_report report(check_json);
  simulator.observer = &report;
  molvane::Molvane::chemical_list chemicals;
  bool quit = false;
  while (!quit && !std::cin.fail()) {
    std::string word;
    molvane::read_word(word, molvane::word_kind::command);
    simulator.process_menu_choice(chemicals, word, quit, elements);
    report.command_done(chemicals);
    check_rows(report, chemicals);
  }
  molvane::sim = nullptr;
  return 0;
}

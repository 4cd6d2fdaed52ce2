// Completes a typed line against a table and a list made of the input: the first byte chooses the
// word the program awaits, the second where the cursor stands; the rest is the table's symbols, a
// line "%%", the list's names, a line "%%" and the typed line. Every candidate must begin with
// the word at the cursor, and the candidates must come sorted, each once; as a list shows them, in
// UTF-8, they must hold no control and no byte that is no character. The typed line, taken as the
// line editor takes it, must go back to the same bytes.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "completion.h"
#include "input_sections.h"
#include "typed_text.h"

namespace {

using molvane::fuzzing::lines;
using molvane::fuzzing::parts;

constexpr int kWordKinds = static_cast<int>(molvane::word_kind::topic) + 1;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether text, as a terminal shows it, holds something that drives it or reorders the screen.
bool drives_the_terminal(std::string_view text) {
  for (const wchar_t character : molvane::typed_characters(text)) {
    const auto code = static_cast<std::uint32_t>(character);
    if (code < 0x20 || (code >= 0x7f && code <= 0x9f) || molvane::byte_of(character) >= 0 ||
        code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e) ||
        (code >= 0x2066 && code <= 0x2069)) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool in_utf8 = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
  if (!in_utf8) std::abort();
  if (size < 2) return 0;
  const auto awaited = static_cast<molvane::word_kind>(data[0] % kWordKinds);
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::vector<std::string_view> sections = parts(text, 3);
  const std::string_view typed = sections.back();

  molvane::Molvane simulator;
  molvane::sim = &simulator;
  molvane::Molvane::element_map elements;
  if (sections.size() > 1) {
    for (const std::string& symbol : lines(sections[0])) {
      molvane::Molvane::element element;
      element.symbol = symbol;
      elements[symbol] = element;
    }
  }
  molvane::Molvane::chemical_list chemicals;
  if (sections.size() > 2) chemicals = molvane::fuzzing::list_of(sections[1]);

  // The word at the cursor runs back from it to the nearest blank.
  const std::size_t cursor = data[1] % (typed.size() + 1);
  std::size_t word_start = cursor;
  while (word_start > 0 && !is_blank(typed[word_start - 1])) --word_start;
  const std::string_view partial = typed.substr(word_start, cursor - word_start);
  const std::vector<std::string> candidates =
      molvane::completions(awaited, typed.substr(0, word_start), partial, chemicals, elements);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].compare(0, partial.size(), partial) != 0) std::abort();
    if (i > 0 && !(candidates[i - 1] < candidates[i])) std::abort();
    if (drives_the_terminal(molvane::escaped_for_terminal(candidates[i]))) std::abort();
  }
  if (molvane::typed_bytes(molvane::typed_characters(typed)) != typed) std::abort();
  molvane::sim = nullptr;
  return 0;
}

/*
 * Flattens a parsed session file into one array of 32-bit numbers that the page can read straight
 * from the program's memory. Texts are given as offsets into the caller's bytes, not copied. The
 * array is shared by all calls, so the page must take what it needs before calling again.
 */
#include "session_reader.h"

#include <emscripten.h>

#include <string_view>
#include <vector>

#include "session_file.h"

namespace {

// What the last call returned.
std::vector<std::int32_t>& answer() {
  static std::vector<std::int32_t> numbers;
  return numbers;
}

// Where a view of the file starts and how long it is; an empty view of nothing starts at 0.
void add_place(std::vector<std::int32_t>& numbers, std::string_view file, std::string_view part) {
  // The part must lie inside file, since the offset is a difference of pointers; a null view has
  // no place to measure from.
  const auto at = part.data() == nullptr ? 0 : part.data() - file.data();
  numbers.push_back(static_cast<std::int32_t>(at));
  numbers.push_back(static_cast<std::int32_t>(part.size()));
}

// These numbers are what the page receives, so they must match those listed in the header.
std::int32_t kind_number(molvane::session_line_kind kind) {
  switch (kind) {
    case molvane::session_line_kind::typed:
      return 0;
    case molvane::session_line_kind::note:
      return 1;
    case molvane::session_line_kind::pause:
      return 2;
  }
  return 0;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const std::int32_t* molvane_read_session(const char* bytes,
                                                                         int size) {
  const std::string_view file(bytes, static_cast<std::size_t>(size));
  std::vector<std::int32_t>& numbers = answer();
  numbers.clear();
  const std::size_t non_text = molvane::first_non_text_byte(file);
  numbers.push_back(non_text == std::string_view::npos ? -1 : static_cast<std::int32_t>(non_text));
  add_place(numbers, file, molvane::session_description(file));
  const std::vector<molvane::session_line> lines = molvane::session_lines(file);
  numbers.push_back(static_cast<std::int32_t>(lines.size()));
  for (const molvane::session_line& line : lines) {
    // Each line adds five numbers after the first four, so line i starts at index 4 + 5 * i, and
    // three lines make 19 numbers.
    numbers.push_back(kind_number(line.kind));
    add_place(numbers, file, line.text);
    add_place(numbers, file, molvane::note_words(line.text));
  }
  return numbers.data();
}

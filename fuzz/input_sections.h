// How the fuzzers that take a table, a list and typed text cut their input into those parts, and
// the list they make of theirs.
#ifndef MOLVANE_FUZZ_INPUT_SECTIONS_H_
#define MOLVANE_FUZZ_INPUT_SECTIONS_H_

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chemicals.h"

namespace molvane::fuzzing {

// The parts of text between lines "%%", at most most of them; the last part takes the rest.
inline std::vector<std::string_view> parts(std::string_view text, std::size_t most) {
  std::vector<std::string_view> found;
  while (found.size() + 1 < most) {
    const std::size_t separator = text.find("\n%%\n");
    if (separator == std::string_view::npos) break;
    found.push_back(text.substr(0, separator));
    text.remove_prefix(separator + 4);
  }
  found.push_back(text);
  return found;
}

// The lines of text, without their newlines.
inline std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> found;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    found.emplace_back(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return found;
}

// A list of the names, one a line, each with a small count and value that its length sets.
inline Molvane::chemical_list list_of(std::string_view names) {
  Molvane::chemical_list chemicals;
  for (const std::string& name : lines(names)) {
    Molvane::chemical chemical;
    chemical.name = name;
    chemical.count = static_cast<std::int32_t>(name.size() % 3);
    chemical.electronegativity = static_cast<double>(name.size() % 7) * 0.6;
    chemicals.push_back(chemical);
  }
  return chemicals;
}

}  // namespace molvane::fuzzing

#endif  // MOLVANE_FUZZ_INPUT_SECTIONS_H_

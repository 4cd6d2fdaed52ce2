#ifndef MOLVANE_ELEMENTS_H_
#define MOLVANE_ELEMENTS_H_

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "simulator.h"

namespace molvane {

// One element of the table: its serial number, name, symbol and electronegativity.
struct Molvane::element {
  // Draws the next element number through sim.
  element();
  element(const element&) = default;
  element& operator=(const element&) = default;

  std::int32_t id;
  std::string name;
  std::string symbol;
  double electronegativity = 0.0;
};

}  // namespace molvane

namespace csv_reader {

// Maps a column name to its position in the header row.
using column_map = std::map<std::string, std::int32_t>;

// Reads one row of quote-delimited fields; a field exists only when a quote closes it.
std::istream& operator>>(std::istream& in, std::vector<std::string>& row);
// Enters every field of the row into the map with its position; later duplicates win.
void map_row(const std::vector<std::string>& row, column_map& columns);

}  // namespace csv_reader

#endif  // MOLVANE_ELEMENTS_H_

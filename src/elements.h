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

// How looking for and loading the element table went.
struct table_report {
  enum class outcome { loaded, not_found, unreadable, no_rows };
  outcome result = outcome::not_found;
  // The file tried, as the user should see it named.
  std::string shown_name;
  // Why the file could not be read (unreadable only).
  std::string reason;
};

// The table installed with the program: <folder of the executable>/../share/molvane/elements.csv,
// or empty when the executable cannot be found.
std::string installed_table_path();
// Loads a regular file at path into elements; anything else, a read error or running out of
// memory leaves the table as it was and reports the file unreadable.
table_report load_element_table(const std::string& path, Molvane::element_map& elements);
// The stderr line for a table that ended up empty.
std::string empty_table_warning(const table_report& report);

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

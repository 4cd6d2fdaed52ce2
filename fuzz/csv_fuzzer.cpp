// Reads arbitrary bytes as CSV rows and builds a column map from each row.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "elements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> row;
  csv_reader::column_map columns;
  // Every row that comes back with a good stream has used up at least one byte.
  while (in) {
    csv_reader::operator>>(in, row);
    csv_reader::map_row(row, columns);
  }
  return 0;
}

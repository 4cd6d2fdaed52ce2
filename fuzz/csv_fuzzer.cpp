// Reads arbitrary bytes as CSV rows and builds a column map from each row, and checks that the
// rows split out of blocks (of a size the first byte picks) are the rows the stream reader gives.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "elements.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t block_size = 1 + data[0] % 64;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::istringstream in(text);
  std::vector<std::vector<std::string>> streamed;
  std::vector<std::string> row;
  csv_reader::column_map columns;
  // Every row that comes back with a good stream has used up at least one byte.
  while (in) {
    csv_reader::operator>>(in, row);
    csv_reader::map_row(row, columns);
    streamed.push_back(row);
  }

  csv_reader::row_splitter splitter;
  std::size_t next = 0;
  for (std::size_t at = 0; at < text.size(); at += block_size) {
    splitter.take(std::string_view(text).substr(at, block_size));
    while (const std::vector<std::string>* split = splitter.next_row()) {
      if (next + 1 >= streamed.size() || *split != streamed[next]) std::abort();
      ++next;
    }
  }
  if (next + 1 != streamed.size() || splitter.finish() != streamed[next]) std::abort();
  return 0;
}

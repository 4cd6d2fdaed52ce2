#include "elements.h"

#include <cstdlib>
#include <fstream>

namespace molvane {

Molvane::element::element() : id(sim->draw_element_id()) {}

namespace {

// The field a header name points at; a column the row does not have reads as empty text.
std::string field_of(const std::vector<std::string>& row, csv_reader::column_map& columns,
                     const std::string& column) {
  // Subscripting enters a name the header lacked with index 0, so column 0 is used for it.
  const std::int32_t index = columns[column];
  if (index < 0 || static_cast<std::size_t>(index) >= row.size()) return std::string();
  return row[static_cast<std::size_t>(index)];
}

bool is_element_row(const std::vector<std::string>& row) {
  return row.size() == 3 && row[2] != "no data";
}

}  // namespace

void Molvane::init_element_map(element_map& elements) {
  std::ifstream file("elements.csv");
  if (!file.is_open()) return;

  std::vector<std::string> row;
  csv_reader::column_map columns;
  csv_reader::operator>>(file, row);
  csv_reader::map_row(row, columns);

  while (csv_reader::operator>>(file, row)) {
    if (!is_element_row(row)) continue;
    // strtod reads what atof reads, and stays defined when the number is out of range.
    const double electronegativity = std::strtod(field_of(row, columns, "elneg").c_str(), nullptr);
    const std::string symbol = field_of(row, columns, "atomic_symbol");
    const std::string name = field_of(row, columns, "element_name");
    element loaded;
    loaded.name = name;
    loaded.symbol = symbol;
    loaded.electronegativity = electronegativity;
    // A new key default-builds a record first, which draws a number of its own.
    elements[symbol] = loaded;
  }
}

}  // namespace molvane

namespace csv_reader {

std::istream& operator>>(std::istream& in, std::vector<std::string>& row) {
  row.clear();
  std::string field;
  bool quoted = false;
  char c;
  while (!in.fail()) {
    if (!in.get(c)) break;
    if (c == ',' && !quoted) continue;
    if (c == '\n' && !quoted) return in;
    if (c != '"') {
      field += c;
      continue;
    }
    if (in.peek() == '"') {
      // A doubled quote is a literal quote inside quoted text; outside, it opens an empty field.
      if (quoted) {
        in.get(c);
        field += '"';
      }
      quoted = true;
    } else if (quoted) {
      row.push_back(field);
      field.clear();
      quoted = false;
    } else {
      quoted = true;
    }
  }
  return in;
}

void map_row(const std::vector<std::string>& row, column_map& columns) {
  for (std::size_t i = 0; i < row.size(); ++i) columns[row[i]] = static_cast<std::int32_t>(i);
}

}  // namespace csv_reader

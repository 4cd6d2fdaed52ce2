#include "elements.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <new>
#include <system_error>
#include <utility>

#include "console.h"
#include "descriptors.h"
#include "typed_text.h"

namespace molvane {

Molvane::element::element() : id(sim->draw_element_id()) {}

symbol_trie::symbol_trie(const Molvane::element_map& elements) : nodes_(1), key_(process_seed()) {
  grow();
  for (const auto& [symbol, element] : elements) {
    std::uint32_t node = kRoot;
    for (const char byte : symbol) node = add_edge(node, byte);
    nodes_[node].end = &element;
  }
}

std::size_t symbol_trie::slot_of(std::uint64_t edge) const {
  // The high bits of the mix depend on every bit of the edge and the key.
  const std::size_t mask = slots_.size() - 1;
  std::size_t at =
      static_cast<std::size_t>(mix_words(edge ^ key_, 0x9fb21c651e98df25ULL) >> (64 - slot_bits_));
  while (slots_[at].edge != kNoEdge && slots_[at].edge != edge) at = (at + 1) & mask;
  return at;
}

std::uint32_t symbol_trie::add_node() {
  nodes_.emplace_back();
  return static_cast<std::uint32_t>(nodes_.size() - 1);
}

std::uint32_t symbol_trie::add_edge(std::uint32_t node, char byte) {
  if (nodes_[node].first_child == kNone) {
    const std::uint32_t child = add_node();
    nodes_[node].first_child = child;
    nodes_[node].first_byte = byte;
    return child;
  }
  if (nodes_[node].first_byte == byte) return nodes_[node].first_child;
  const std::uint64_t edge = edge_of(node, byte);
  std::size_t at = slot_of(edge);
  if (slots_[at].edge == edge) return slots_[at].child;
  if (2 * (edge_count_ + 1) > slots_.size()) {
    grow();
    at = slot_of(edge);
  }
  const std::uint32_t child = add_node();
  nodes_[node].more_edges = true;
  slots_[at] = {edge, child};
  ++edge_count_;
  return child;
}

void symbol_trie::grow() {
  slot_bits_ = slot_bits_ == 0 ? 4 : slot_bits_ + 1;
  std::vector<edge_slot> old(std::size_t{1} << slot_bits_);
  old.swap(slots_);
  for (const edge_slot& slot : old) {
    if (slot.edge != kNoEdge) slots_[slot_of(slot.edge)] = slot;
  }
}

std::uint32_t symbol_trie::child(std::uint32_t node, char byte) const {
  const node_record& from = nodes_[node];
  if (from.first_child != kNone && from.first_byte == byte) return from.first_child;
  if (!from.more_edges) return kNone;
  const edge_slot& slot = slots_[slot_of(edge_of(node, byte))];
  return slot.edge != kNoEdge ? slot.child : kNone;
}

Molvane::element_map& Molvane::element_map::operator=(const element_map& other) {
  base::operator=(other);
  trie_.reset();
  return *this;
}

Molvane::element_map& Molvane::element_map::operator=(element_map&& other) noexcept {
  base::operator=(std::move(other));
  trie_.reset();
  other.trie_.reset();
  return *this;
}

Molvane::element_map::~element_map() = default;

Molvane::element& Molvane::element_map::operator[](const std::string& symbol) {
  const size_type before = size();
  element& found = base::operator[](symbol);
  // The trie points at the elements, so a changed value needs no new one; a new symbol does.
  if (size() != before) trie_.reset();
  return found;
}

void Molvane::element_map::clear() {
  base::clear();
  trie_.reset();
}

const symbol_trie& Molvane::element_map::symbols() const {
  if (trie_ == nullptr) trie_ = std::make_unique<symbol_trie>(*this);
  return *trie_;
}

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

// Stores the element a row describes, unless the filter passes the row over; true if stored.
bool load_row(const std::vector<std::string>& row, csv_reader::column_map& columns,
              Molvane::element_map& elements) {
  if (!is_element_row(row)) return false;
  // strtod reads what atof reads, and stays defined when the number is out of range.
  const double electronegativity = std::strtod(field_of(row, columns, "elneg").c_str(), nullptr);
  const std::string symbol = field_of(row, columns, "atomic_symbol");
  const std::string name = field_of(row, columns, "element_name");
  Molvane::element loaded;
  loaded.name = name;
  loaded.symbol = symbol;
  loaded.electronegativity = electronegativity;
  // A new key default-builds a record first, which draws a number of its own.
  elements[symbol] = loaded;
  return true;
}

// Reads the rows of an open table into elements; true if a row was loaded.
bool read_rows(std::istream& file, Molvane::element_map& elements) {
  std::vector<std::string> row;
  csv_reader::column_map columns;
  csv_reader::operator>>(file, row);
  csv_reader::map_row(row, columns);

  bool loaded_a_row = false;
  while (csv_reader::operator>>(file, row)) {
    loaded_a_row = load_row(row, columns, elements) || loaded_a_row;
  }
  // A last row without its newline comes with the end of the file: it is a row all the same. (The
  // row after a final newline is empty and passed over.)
  if (!file.bad()) loaded_a_row = load_row(row, columns, elements) || loaded_a_row;
  return loaded_a_row;
}

// Closes a descriptor when it goes out of scope.
class open_file {
 public:
  explicit open_file(int fd) : fd_(fd) {}
  ~open_file() {
    if (fd_ >= 0) ::close(fd_);
  }
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Why path could not be opened: the error, or for a link that leads nowhere, where it points,
// escaped for a terminal.
std::string why_not_opened(const std::string& path, int error) {
  std::error_code failed;
  const std::filesystem::path target = std::filesystem::read_symlink(path, failed);
  if (error != ENOENT || failed) return std::strerror(error);
  return "a symbolic link whose target is missing (" + escaped_for_terminal(target.string()) + ")";
}

table_report unreadable(std::string shown_name, std::string reason) {
  return {table_report::outcome::unreadable, std::move(shown_name), std::move(reason)};
}

}  // namespace

std::string installed_table_path() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty()) return std::string();
  return (executable.parent_path() / ".." / "share" / "molvane" / "elements.csv").string();
}

table_report load_element_table(const std::string& path, Molvane::element_map& elements) {
  // Non-blocking, so that a FIFO cannot hold the start-up; only regular files are read.
  const open_file file(open_above_standard(path.c_str(), O_RDONLY | O_NONBLOCK));
  if (file.fd() < 0) return unreadable(path, why_not_opened(path, errno));
  struct stat status;
  if (::fstat(file.fd(), &status) != 0) return unreadable(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return unreadable(path, "not a regular file");

  const Molvane::element_map before = elements;
  bool loaded_a_row = false;
  try {
    fd_input_buffer buffer(file.fd(), false);
    std::istream in(&buffer);
    errno = 0;
    loaded_a_row = read_rows(in, elements);
    if (in.bad()) {
      const int error = errno;
      elements = before;
      return unreadable(path, std::strerror(error != 0 ? error : EIO));
    }
    // The lookup of the symbols costs memory too: built here, running out of it means a table too
    // big, and not the end of the session at its first formula.
    elements.symbols();
  } catch (const std::bad_alloc&) {
    // Give the memory back before anything else needs it.
    elements.clear();
    elements = before;
    return unreadable(path, std::strerror(ENOMEM));
  }
  if (!loaded_a_row) return {table_report::outcome::no_rows, path, std::string()};
  return {table_report::outcome::loaded, path, std::string()};
}

std::string empty_table_warning(const table_report& report) {
  const std::string consequence = "; every electronegativity is 0";
  switch (report.result) {
    case table_report::outcome::not_found:
      return "molvane: warning: no elements.csv in the working directory or the installed data" +
             consequence;
    case table_report::outcome::unreadable:
      return "molvane: warning: cannot read " + escaped_for_terminal(report.shown_name) + ": " +
             report.reason + consequence;
    case table_report::outcome::no_rows:
    case table_report::outcome::loaded:
      break;
  }
  return "molvane: warning: " + escaped_for_terminal(report.shown_name) + " has no element rows" +
         consequence;
}

void Molvane::init_element_map(element_map& elements) {
  // The working directory's file comes first, even a link that leads nowhere, which is reported
  // rather than passed over for another table; only when there is none, the installed one.
  const std::string local = "elements.csv";
  struct stat status;
  table_report report;
  if (::lstat(local.c_str(), &status) == 0 || errno != ENOENT) {
    report = load_element_table(local, elements);
  } else if (const std::string installed = installed_table_path();
             !installed.empty() && ::lstat(installed.c_str(), &status) == 0) {
    report = load_element_table(installed, elements);
  }
  if (elements.empty()) err_line(empty_table_warning(report));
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

#include "elements.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <istream>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <tuple>
#include <utility>

#include "chemicals.h"
#include "console.h"
#include "descriptors.h"
#include "typed_text.h"

namespace molvane {

Molvane::element::element() : id(sim->draw_element_id()) {}

symbol_trie::symbol_trie(const Molvane::element_map& elements) : nodes_(1), key_(process_seed()) {
  grow();
  // The trie is the same in any order, so the table's own is taken. A symbol follows the path of
  // the one before as far as they agree, which tables listed in any sorted way make most of it.
  std::string_view before;
  std::vector<std::uint32_t> path = {kRoot};
  for (std::uint32_t i = 0; i < elements.entries_.size(); ++i) {
    const auto& [symbol, element] = elements.entries_[i];
    std::size_t shared = 0;
    while (shared < before.size() && shared < symbol.size() && before[shared] == symbol[shared]) {
      ++shared;
    }
    path.resize(shared + 1);
    for (std::size_t at = shared; at < symbol.size(); ++at) {
      path.push_back(add_edge(path.back(), symbol[at]));
    }
    nodes_[path.back()].end = &element;
    before = symbol;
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

Molvane::element_map::element_map(const element_map& other)
    : entries_(other.entries_), buckets_(other.buckets_) {}

Molvane::element_map::element_map(element_map&& other) noexcept {
  entries_.swap(other.entries_);
  buckets_.swap(other.buckets_);
  other.forget_derived();
}

Molvane::element_map& Molvane::element_map::operator=(const element_map& other) {
  if (this == &other) return *this;
  element_map copy(other);
  return *this = std::move(copy);
}

Molvane::element_map& Molvane::element_map::operator=(element_map&& other) noexcept {
  if (this == &other) return *this;
  entries_.swap(other.entries_);
  buckets_.swap(other.buckets_);
  forget_derived();
  other.clear();
  return *this;
}

Molvane::element_map::~element_map() = default;

std::size_t Molvane::element_map::bucket_of(std::string_view symbol, std::uint32_t hash) const {
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t b = hash & mask;; b = (b + 1) & mask) {
    const symbol_bucket& bucket = buckets_[b];
    if (bucket.entry == kNoEntry) return b;
    if (bucket.hash == hash && entries_[bucket.entry].first == symbol) return b;
  }
}

std::uint32_t Molvane::element_map::entry_of(std::string_view symbol) const {
  if (buckets_.empty()) return kNoEntry;
  return buckets_[bucket_of(symbol, name_hash(symbol))].entry;
}

void Molvane::element_map::grow_buckets() {
  std::vector<symbol_bucket> old(std::max<std::size_t>(16, buckets_.size() * 2),
                                 symbol_bucket{0, kNoEntry});
  old.swap(buckets_);
  const std::size_t mask = buckets_.size() - 1;
  for (const symbol_bucket& bucket : old) {
    if (bucket.entry == kNoEntry) continue;
    std::size_t b = bucket.hash & mask;
    while (buckets_[b].entry != kNoEntry) b = (b + 1) & mask;
    buckets_[b] = bucket;
  }
}

Molvane::element& Molvane::element_map::operator[](const std::string& symbol) {
  // Room first, so that running out of memory leaves the table as it was.
  if (2 * (entries_.size() + 1) > buckets_.size()) grow_buckets();
  const std::uint32_t hash = name_hash(symbol);
  const std::size_t b = bucket_of(symbol, hash);
  if (buckets_[b].entry != kNoEntry) return entries_[buckets_[b].entry].second;
  // The trie points at the elements, so a changed value needs no new one; a new symbol does.
  forget_derived();
  // A new key default-builds a record, which draws a number of its own.
  const std::uint32_t entry = entries_.push(
      value_type(std::piecewise_construct, std::forward_as_tuple(symbol), std::forward_as_tuple()));
  buckets_[b] = {hash, entry};
  return entries_[entry].second;
}

Molvane::element& Molvane::element_map::at(std::string_view symbol) {
  const std::uint32_t entry = entry_of(symbol);
  if (entry == kNoEntry) throw std::out_of_range("no element of that symbol");
  return entries_[entry].second;
}

const Molvane::element& Molvane::element_map::at(std::string_view symbol) const {
  return const_cast<element_map&>(*this).at(symbol);
}

Molvane::element_map::iterator Molvane::element_map::find(std::string_view symbol) {
  const std::uint32_t entry = entry_of(symbol);
  if (entry == kNoEntry) return end();
  return iterator(sorted().data() + place_[entry]);
}

Molvane::element_map::const_iterator Molvane::element_map::find(std::string_view symbol) const {
  return const_cast<element_map&>(*this).find(symbol);
}

std::vector<Molvane::element_map::value_type*>& Molvane::element_map::sorted() const {
  if (sorted_.size() == entries_.size()) return sorted_;
  std::vector<std::uint32_t> order(entries_.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [this](std::uint32_t a, std::uint32_t b) {
    return entries_[a].first < entries_[b].first;
  });
  auto& entries = const_cast<block_store<value_type>&>(entries_);
  // Built aside, so that running out of memory leaves the order stale rather than half made.
  std::vector<value_type*> sorted(order.size());
  std::vector<std::uint32_t> place(order.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    sorted[i] = &entries[order[i]];
    place[order[i]] = i;
  }
  place_.swap(place);
  sorted_.swap(sorted);
  return sorted_;
}

void Molvane::element_map::forget_derived() {
  sorted_.clear();
  place_.clear();
  trie_.reset();
}

void Molvane::element_map::clear() {
  block_store<value_type>().swap(entries_);
  std::vector<symbol_bucket>().swap(buckets_);
  forget_derived();
}

const symbol_trie& Molvane::element_map::symbols() const {
  if (trie_ == nullptr) trie_ = std::make_unique<symbol_trie>(*this);
  return *trie_;
}

namespace {

// The field at a column; a column the row does not have reads as empty text.
const std::string& field_at(const std::vector<std::string>& row, std::int32_t index) {
  static const std::string none;
  if (index < 0 || static_cast<std::size_t>(index) >= row.size()) return none;
  return row[static_cast<std::size_t>(index)];
}

bool is_element_row(const std::vector<std::string>& row) {
  return row.size() == 3 && row[2] != "no data";
}

// What strtod (and so atof) reads from the text. Most fields are a plain decimal of a few digits,
// whose value is an integer of at most 15 digits over a power of ten of at most 15: both are
// exact doubles, so their quotient is the correctly rounded value strtod gives, at a fraction of
// its cost. Anything else is strtod's.
double decimal_value(const std::string& text) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* at = text.c_str();
  const bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  std::uint64_t digits = 0;
  int count = 0;
  int decimals = 0;
  bool point = false;
  for (;; ++at) {
    if (*at >= '0' && *at <= '9') {
      if (count == 15) return std::strtod(text.c_str(), nullptr);
      digits = digits * 10 + static_cast<std::uint64_t>(*at - '0');
      ++count;
      decimals += point ? 1 : 0;
    } else if (*at == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  // strtod stops at a NUL inside the text too.
  if (count == 0 || *at != '\0') return std::strtod(text.c_str(), nullptr);
  const double value = static_cast<double>(digits) / kPowers[decimals];
  return negative ? -value : value;
}

// The columns the loader reads, found in the header once: a name the header lacks means column 0.
struct element_columns {
  explicit element_columns(const std::vector<std::string>& header) {
    csv_reader::column_map columns;
    csv_reader::map_row(header, columns);
    value = columns["elneg"];
    symbol = columns["atomic_symbol"];
    name = columns["element_name"];
  }
  std::int32_t value;
  std::int32_t symbol;
  std::int32_t name;
};

// Stores the element a row describes, unless the filter passes the row over; true if stored.
bool load_row(const std::vector<std::string>& row, const element_columns& columns,
              Molvane::element_map& elements) {
  if (!is_element_row(row)) return false;
  Molvane::element loaded;
  loaded.electronegativity = decimal_value(field_at(row, columns.value));
  loaded.symbol = field_at(row, columns.symbol);
  loaded.name = field_at(row, columns.name);
  // A new key default-builds a record first, which draws a number of its own.
  elements[loaded.symbol] = loaded;
  return true;
}

// Loads the rows of a table as they are split out of its blocks: the first is the header.
class row_loader {
 public:
  explicit row_loader(Molvane::element_map& elements) : elements_(elements) {}
  void take(const std::vector<std::string>& row) {
    if (!columns_) {
      columns_.emplace(row);
      return;
    }
    loaded_a_row_ = load_row(row, *columns_, elements_) || loaded_a_row_;
  }
  bool loaded_a_row() const { return loaded_a_row_; }

 private:
  Molvane::element_map& elements_;
  std::optional<element_columns> columns_;
  bool loaded_a_row_ = false;
};

// Reads the rows of an open table into elements, 64 KiB at a time; false with errno set when a
// read fails. A last row without its newline comes with the end of the file: it is a row all the
// same.
bool read_rows(int fd, Molvane::element_map& elements, bool& loaded_a_row) {
  std::vector<char> block(std::size_t{1} << 16);
  csv_reader::row_splitter splitter;
  row_loader loader(elements);
  for (;;) {
    const ssize_t got = ::read(fd, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    splitter.take({block.data(), static_cast<std::size_t>(got)});
    while (const std::vector<std::string>* row = splitter.next_row()) loader.take(*row);
  }
  loader.take(splitter.finish());
  loaded_a_row = loader.loaded_a_row();
  return true;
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
    errno = 0;
    if (!read_rows(file.fd(), elements, loaded_a_row)) {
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

void row_splitter::take(std::string_view block) {
  block_ = block;
  at_ = 0;
}

void row_splitter::start_row() {
  if (!row_complete_) return;
  row_.clear();
  row_complete_ = false;
}

void row_splitter::close_field() {
  row_.push_back(field_);
  field_.clear();
  quoted_ = false;
}

// The rules are operator>>'s. Inside quotes only a quote matters, so the text up to the next one
// is taken whole; outside, a quote opens quoted text whatever follows it (a second quote is then
// the first one inside), a comma is passed over and a newline ends the row.
const std::vector<std::string>* row_splitter::next_row() {
  start_row();
  const char* const data = block_.data();
  const std::size_t size = block_.size();
  if (quote_pending_ && at_ < size) {
    quote_pending_ = false;
    if (data[at_] == '"') {
      field_ += '"';
      ++at_;
    } else {
      close_field();
    }
  }
  while (at_ < size) {
    if (quoted_) {
      const void* found = std::memchr(data + at_, '"', size - at_);
      const std::size_t quote = found != nullptr ? static_cast<const char*>(found) - data : size;
      field_.append(data + at_, quote - at_);
      at_ = quote;
      if (at_ == size) break;
      if (++at_ == size) {
        quote_pending_ = true;
        break;
      }
      if (data[at_] == '"') {
        field_ += '"';
        ++at_;
      } else {
        close_field();
      }
      continue;
    }
    const char c = data[at_++];
    if (c == ',') continue;
    if (c == '\n') {
      field_.clear();
      row_complete_ = true;
      return &row_;
    }
    if (c == '"') {
      quoted_ = true;
      continue;
    }
    const std::size_t from = at_ - 1;
    while (at_ < size && data[at_] != ',' && data[at_] != '\n' && data[at_] != '"') ++at_;
    field_.append(data + from, at_ - from);
  }
  return nullptr;
}

const std::vector<std::string>& row_splitter::finish() {
  start_row();
  // At the end a quote has no quote after it: it closes the field.
  if (quote_pending_) {
    quote_pending_ = false;
    close_field();
  }
  field_.clear();
  quoted_ = false;
  row_complete_ = true;
  return row_;
}

}  // namespace csv_reader

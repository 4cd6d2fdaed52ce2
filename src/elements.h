#ifndef MOLVANE_ELEMENTS_H_
#define MOLVANE_ELEMENTS_H_

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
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

// The symbols of an element table as a trie, so that a scan follows a formula byte by byte
// whatever the table holds. Its edges are found through a table keyed by the run's seed.
class symbol_trie {
 public:
  // The node of the empty text, and no node.
  static constexpr std::uint32_t kRoot = 0;
  static constexpr std::uint32_t kNone = 0xffffffff;

  explicit symbol_trie(const Molvane::element_map& elements);
  // The node of the text of node followed by byte, or kNone when no symbol begins so.
  std::uint32_t child(std::uint32_t node, char byte) const;
  // The element whose symbol is the text of the node, or null.
  const Molvane::element* element_at(std::uint32_t node) const { return nodes_[node].end; }

 private:
  // A node: the element its text names, and its first edge kept inline, since most nodes of a
  // long symbol have one child and a scan along it then touches consecutive nodes.
  struct node_record {
    const Molvane::element* end = nullptr;
    std::uint32_t first_child = kNone;
    char first_byte = 0;
    // Whether the node has edges besides the first, kept in the edge table.
    bool more_edges = false;
  };
  // One slot of the edge table: an edge (node and byte) and the node it leads to.
  struct edge_slot {
    std::uint64_t edge = kNoEdge;
    std::uint32_t child = kNone;
  };
  static constexpr std::uint64_t kNoEdge = ~std::uint64_t{0};

  // The edge from node by byte, as the key of the edge table.
  static std::uint64_t edge_of(std::uint32_t node, char byte) {
    return static_cast<std::uint64_t>(node) << 8 | static_cast<unsigned char>(byte);
  }
  // The slot holding the edge, or the empty slot where it would go.
  std::size_t slot_of(std::uint64_t edge) const;
  // Adds an edge to a new node, unless the edge is there; returns the node it leads to.
  std::uint32_t add_edge(std::uint32_t node, char byte);
  // Adds a node with no edges; returns it.
  std::uint32_t add_node();
  // Doubles the edge table.
  void grow();

  std::vector<node_record> nodes_;
  // The edges after each node's first. Open addressing, at most half full; the slot is chosen by
  // the edge mixed with the run's seed.
  std::vector<edge_slot> slots_;
  std::size_t edge_count_ = 0;
  unsigned slot_bits_ = 0;
  std::uint64_t key_;
};

// The element table keyed by atomic symbol, in byte order. It is a map that also keeps the trie of
// its symbols, built on first use (the loader's) and dropped when a symbol is added or the table
// replaced.
class Molvane::element_map : private std::map<std::string, element, std::less<>> {
  using base = std::map<std::string, element, std::less<>>;

 public:
  using base::const_iterator;
  using base::iterator;
  using base::key_type;
  using base::mapped_type;
  using base::size_type;
  using base::value_type;

  element_map() = default;
  element_map(const element_map& other) : base(other) {}
  element_map(element_map&& other) noexcept : base(std::move(other)) { other.trie_.reset(); }
  element_map& operator=(const element_map& other);
  element_map& operator=(element_map&& other) noexcept;
  ~element_map();

  using base::at;
  using base::begin;
  using base::contains;
  using base::count;
  using base::empty;
  using base::end;
  using base::find;
  using base::size;
  // The element of the symbol, added (with a new number) when missing.
  element& operator[](const std::string& symbol);
  // Removes every element.
  void clear();
  // The trie of the symbols; valid until a symbol is added or the table replaced.
  const symbol_trie& symbols() const;

 private:
  mutable std::unique_ptr<symbol_trie> trie_;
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
// The stderr line for a table that ended up empty, the names in it escaped for a terminal.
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

#ifndef MOLVANE_ELEMENTS_H_
#define MOLVANE_ELEMENTS_H_

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "block_store.h"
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

// The element table keyed by atomic symbol. Its elements are kept in the order their symbols came,
// found through a hash table of the symbols, so a table of many rows loads without a tree's
// compares and allocations; a walk gives them in byte order of their symbols, an order worked out
// on the first walk or find after a symbol was added. It also keeps the trie of its symbols, built
// on first use (the loader's). A symbol added drops both, and the iterators.
class Molvane::element_map {
 public:
  using key_type = std::string;
  using mapped_type = element;
  using value_type = std::pair<const std::string, element>;
  using size_type = std::size_t;

  // Walks the elements in byte order of their symbols.
  template <class Value>
  class walker {
   public:
    walker() = default;
    explicit walker(value_type* const* at) : at_(at) {}
    // A walker over changeable elements also walks them read-only.
    template <class Other>
    requires(std::is_const_v<Value> && !std::is_same_v<Other, Value>)
        walker(const walker<Other>& other)
        : at_(other.at_) {}
    Value& operator*() const { return **at_; }
    Value* operator->() const { return *at_; }
    walker& operator++() {
      ++at_;
      return *this;
    }
    walker operator++(int) { return walker(at_++); }
    friend bool operator==(const walker&, const walker&) = default;

   private:
    template <class>
    friend class walker;
    value_type* const* at_ = nullptr;
  };
  using iterator = walker<value_type>;
  using const_iterator = walker<const value_type>;

  element_map() = default;
  element_map(const element_map& other);
  element_map(element_map&& other) noexcept;
  element_map& operator=(const element_map& other);
  element_map& operator=(element_map&& other) noexcept;
  ~element_map();

  iterator begin() { return iterator(sorted().data()); }
  iterator end() { return iterator(sorted().data() + entries_.size()); }
  const_iterator begin() const { return const_iterator(sorted().data()); }
  const_iterator end() const { return const_iterator(sorted().data() + entries_.size()); }
  // The element of the symbol, or end().
  iterator find(std::string_view symbol);
  const_iterator find(std::string_view symbol) const;
  bool contains(std::string_view symbol) const { return entry_of(symbol) != kNoEntry; }
  size_type count(std::string_view symbol) const { return contains(symbol) ? 1 : 0; }
  bool empty() const { return entries_.size() == 0; }
  size_type size() const { return entries_.size(); }
  // The element of the symbol; std::out_of_range when there is none.
  element& at(std::string_view symbol);
  const element& at(std::string_view symbol) const;
  // The element of the symbol, added (with a new number) when missing.
  element& operator[](const std::string& symbol);
  // Removes every element.
  void clear();
  // The trie of the symbols; valid until a symbol is added or the table replaced.
  const symbol_trie& symbols() const;

 private:
  friend class symbol_trie;
  static constexpr std::uint32_t kNoEntry = 0xffffffff;
  // One bucket of the symbol table: the symbol's hash and its entry, or kNoEntry.
  struct symbol_bucket {
    std::uint32_t hash;
    std::uint32_t entry;
  };

  // The entry of the symbol, or kNoEntry.
  std::uint32_t entry_of(std::string_view symbol) const;
  // The bucket holding the symbol, or the free bucket where it would go.
  std::size_t bucket_of(std::string_view symbol, std::uint32_t hash) const;
  // Doubles the symbol table.
  void grow_buckets();
  // The entries in byte order of their symbols, worked out when stale; then where each one stands.
  std::vector<value_type*>& sorted() const;
  // Forgets what a symbol added makes stale: the order and the trie.
  void forget_derived();

  block_store<value_type> entries_;
  // Open addressing, at most half full.
  std::vector<symbol_bucket> buckets_;
  // Empty while stale; otherwise the entries in order, and each entry's place in it.
  mutable std::vector<value_type*> sorted_;
  mutable std::vector<std::uint32_t> place_;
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

// The rows of a text that comes in blocks, split as operator>> reads them one after another from a
// stream of the same bytes, but a field's run of bytes at a time rather than a byte at a time.
class row_splitter {
 public:
  // Takes the next block of the text; it must stay valid while rows are taken from it.
  void take(std::string_view block);
  // The next row that a newline outside quotes ends in the block, or null when the block is used
  // up. The row is valid until the next call.
  const std::vector<std::string>* next_row();
  // The text has ended: the fields closed in the row it ended in (a last row without its newline,
  // or none). Valid until the next call.
  const std::vector<std::string>& finish();

 private:
  // Starts a new row if the last one is complete.
  void start_row();
  // The quoted field is closed: it joins the row.
  void close_field();

  std::string_view block_;
  std::size_t at_ = 0;
  std::vector<std::string> row_;
  bool row_complete_ = false;
  std::string field_;
  bool quoted_ = false;
  // The block ended on a quote inside quoted text: the next byte says whether it closes the field.
  bool quote_pending_ = false;
};

}  // namespace csv_reader

#endif  // MOLVANE_ELEMENTS_H_

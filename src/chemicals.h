#ifndef MOLVANE_CHEMICALS_H_
#define MOLVANE_CHEMICALS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "elements.h"
#include "value_index.h"

namespace molvane {

// One chemical: its formula, how many of it there are, its electronegativity and serial number.
struct Molvane::chemical {
  // Draws the next chemical number through sim.
  chemical();
  chemical(const chemical&) = default;
  chemical& operator=(const chemical&) = default;

  // Rewrites name in canonical form: symbols in byte order, equal symbols summed.
  void compute_name();

  std::string name;
  std::int32_t count = 0;
  double electronegativity = 0.0;
  std::int32_t id;
};

// Chemicals in insertion order. Entries change only through the list, so it can keep its
// lookups consistent; an emptied entry keeps its place but takes no further part in bonding.
// Besides the order of all entries it keeps the order of the live ones (non-empty name) and an
// index by name, so a lookup or a walk over the live entries costs nothing per emptied entry.
class Molvane::chemical_list {
 public:
  struct node;
  // A stable handle on one entry; null means none.
  using position = node*;

  chemical_list() = default;
  chemical_list(const chemical_list& other);
  chemical_list& operator=(const chemical_list& other);
  chemical_list(chemical_list&& other) noexcept;
  chemical_list& operator=(chemical_list&& other) noexcept;
  ~chemical_list();

  // First entry in list order, or null.
  position front() const { return head_; }
  // Entry after p in list order, or null.
  position next(position p) const;
  // First entry whose name is not empty, or null.
  position front_live() const;
  // Next entry after p whose name is not empty, or null.
  position next_live(position p) const;
  // The record held at p.
  const chemical& at(position p) const;
  // First entry whose name equals name exactly, or null.
  position find(const std::string& name) const;
  // Number of entries, emptied ones included.
  std::size_t size() const { return size_; }
  // Number of entries whose name is not empty.
  std::size_t live_size() const { return live_size_; }

  // Appends a copy of c at the back.
  void push_back(const chemical& c);
  // Unlinks and destroys the entry at p.
  void erase(position p);
  // Destroys every entry.
  void clear();
  // Adds delta to the entry's count, saturating at the 32-bit bounds.
  void add_count(position p, std::int32_t delta);
  // Replaces the entry's record by a newly built one (empty name, new number) in place.
  void empty_entry(position p);

  // The live entries ordered by electronegativity, for the pair search; built on first use and
  // kept up to date by the changes above from then on (copies start without one).
  const value_index& by_value();
  // The entry an index answer stands for.
  static position entry_of(const indexed_entry& entry) {
    return static_cast<position>(entry.where);
  }
  // Takes a live entry out of the value index for a moment; put_back returns it to its place.
  void set_aside(position p);
  void put_back(position p);

 private:
  // Entries of one non-empty name, linked in list order: the first is the one a lookup finds.
  // Names only ever change by emptying, so entries join a name's chain at its end.
  struct same_name {
    position first = nullptr;
    position last = nullptr;
  };

  void link_live_at_back(position p);
  void unlink_live(position p);
  void index(position p);
  void unindex(position p);
  void swap(chemical_list& other) noexcept;
  indexed_entry as_indexed(position p) const;

  position head_ = nullptr;
  position tail_ = nullptr;
  position live_head_ = nullptr;
  position live_tail_ = nullptr;
  std::size_t size_ = 0;
  std::size_t live_size_ = 0;
  std::uint64_t next_seq_ = 0;
  std::unordered_map<std::string, same_name> by_name_;
  // Entries whose name is empty, by insertion number: emptying puts them anywhere in list order.
  std::map<std::uint64_t, position> empty_named_;
  std::unique_ptr<value_index> by_value_;
};

// The canonical form of a formula: symbols in byte order, equal symbols summed.
std::string canonical_formula(const std::string& formula);
// Adds two counts, saturating at the signed 32-bit bounds.
std::int32_t saturating_add(std::int32_t a, std::int32_t b);
// Converts a typed count the way atoi does, clamped into the signed 32-bit range.
std::int32_t parse_count(const std::string& word);
// Sums the electronegativities of the symbols a left-to-right scan of the formula recognises.
double formula_electronegativity(const std::string& formula, const Molvane::element_map& elements);
// Prints "add_chem(formula)" and merges c into the first entry of its name, or appends it.
void add_chem(Molvane::chemical_list& chemicals, const Molvane::chemical& c);

}  // namespace molvane

#endif  // MOLVANE_CHEMICALS_H_

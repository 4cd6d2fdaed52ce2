#ifndef MOLVANE_CHEMICALS_H_
#define MOLVANE_CHEMICALS_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "block_store.h"
#include "elements.h"
#include "formula.h"
#include "slot_bitmap.h"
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

// A hash of a chemical name or an atomic symbol, for the name tables and the passes' memory. It is
// keyed by the run's seed, so that no set of names can be chosen to collide.
inline std::uint32_t name_hash(std::string_view name) {
  // Each step multiplies by the mixed state or a constant, never by the length or a word alone,
  // which a name could make small.
  constexpr std::uint64_t kStep = 0xe7037ed1a0b428dbULL;
  constexpr std::uint64_t kFinish = 0x8ebc6af09c88c6e3ULL;
  static const std::uint64_t word_key = process_seed();
  static const std::uint64_t state_key = mix_words(word_key ^ 0xa0761d6478bd642fULL, kFinish);
  std::uint64_t h = mix_words(state_key ^ name.size(), kFinish);
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = mix_words(word ^ word_key, h ^ kStep);
  }
  std::uint64_t tail = 0;
  if (i < name.size()) std::memcpy(&tail, name.data() + i, name.size() - i);
  h = mix_words(tail ^ word_key, h ^ kStep);
  h = mix_words(h ^ state_key, kFinish);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// An entry of a chemical list as it stands; the name is valid until the list next changes.
struct chemical_view {
  const std::string& name;
  std::int32_t count;
  double electronegativity;
  std::int32_t id;
  // name_hash(name), which the list keeps, so that lookups by this name need not work it out.
  std::uint32_t name_hash;
};

// Chemicals in insertion order. Entries change only through the list, so it can keep its
// lookups consistent; an emptied entry keeps its place but takes no further part in bonding.
// Besides the order of all entries it keeps the order of the live ones (non-empty name) and an
// index by name, so a lookup or a walk over the live entries costs nothing per emptied entry.
//
// Storage is compact, for lists of millions: each entry is a 12-byte slot (number, count and the
// index of its record) in list order; only an entry with a name or a value has a record (name,
// value and its links). An emptied entry is a slot alone. Erased slots are skipped until they
// are the majority, when the list is packed again.
class Molvane::chemical_list {
 public:
  // A handle on one entry, its place in list order; null means none. Erasing an entry may move
  // the others, so handles do not outlive an erase.
  class position {
   public:
    // None; null converts to it, so handles compare with nullptr.
    constexpr position(std::nullptr_t = nullptr) {}
    // The entry in the given slot.
    constexpr explicit position(std::uint32_t slot) : slot_(slot) {}
    // The entry's place among the list's slots.
    constexpr std::uint32_t slot() const { return slot_; }
    // Whether two handles name the same entry (or both none).
    friend constexpr bool operator==(position, position) = default;

   private:
    std::uint32_t slot_ = kNone;
  };

  chemical_list() = default;
  chemical_list(const chemical_list& other);
  chemical_list& operator=(const chemical_list& other);
  chemical_list(chemical_list&& other) noexcept;
  chemical_list& operator=(chemical_list&& other) noexcept;
  ~chemical_list();

  // First entry in list order, or null.
  position front() const;
  // Entry after p in list order, or null.
  position next(position p) const;
  // First entry whose name is not empty, or null.
  position front_live() const { return position(live_head_); }
  // Next entry after p whose name is not empty, or null.
  position next_live(position p) const { return position(record_at(p.slot()).live_next); }
  // First entry show lists, or null.
  position front_listed() const { return position(listed_.next_set(0)); }
  // Next entry after p that show lists, or null.
  position next_listed(position p) const { return position(listed_.next_set(p.slot() + 1)); }
  // The entry at p.
  chemical_view at(position p) const {
    const entry_slot& entry = slots_[p.slot()];
    if (entry.record == kNoRecord) return {no_name(), entry.count, 0.0, entry.id, no_name_hash()};
    const entry_record& r = records_[entry.record];
    return {r.name, entry.count, r.electronegativity, entry.id, r.hash};
  }
  // First entry whose name equals name exactly, or null.
  position find(const std::string& name) const { return find(name, name_hash(name)); }
  // The same, for a name whose hash is known.
  position find(std::string_view name, std::uint32_t hash) const;
  // Number of entries, emptied ones included.
  std::size_t size() const { return size_; }
  // Number of slots, erased ones included; every position is below it.
  std::size_t slot_count() const { return slots_.size(); }
  // Number of entries whose name is not empty.
  std::size_t live_size() const { return live_size_; }
  // Number of entries show lists: a name that is not empty and a count of at least 1.
  std::size_t listed_count() const { return listed_count_; }
  // Whether show lists a live entry of this count.
  static bool is_listed(std::int32_t count) { return count >= 1; }

  // Appends a copy of c at the back.
  void push_back(const chemical& c);
  void push_back(const chemical_view& c);
  // Unlinks and destroys the entry at p.
  void erase(position p);
  // Destroys every entry.
  void clear();
  // Adds delta to the entry's count, saturating at the 32-bit bounds; returns the new count.
  // Inline: a formation changes three counts, and only a count that crosses 1 changes what show
  // lists.
  std::int32_t add_count(position p, std::int32_t delta) {
    entry_slot& entry = slots_[p.slot()];
    const bool was_listed = is_listed(entry.count);
    entry.count = saturating_add(entry.count, delta);
    if (was_listed != is_listed(entry.count)) listed_count_changed(p.slot());
    return entry.count;
  }
  // Replaces the entry's record by a newly built one (empty name, new number) in place.
  void empty_entry(position p);

  // The live entries ordered by electronegativity, for the pair search; built on first use and
  // kept up to date by the changes above from then on (copies start without one).
  value_index& by_value();
  // The entry an index answer stands for (null for value_index::kNoEntry).
  static position entry_of(std::uint32_t seq) {
    return seq == value_index::kNoEntry ? nullptr : position(seq);
  }
  // Takes a live entry out of the value index for a moment; put_back returns it to its place.
  void set_aside(position p);
  void put_back(position p);

 private:
  // No slot, record or bucket.
  static constexpr std::uint32_t kNone = 0xffffffff;
  // Slot record values that are not record indices.
  static constexpr std::uint32_t kNoRecord = 0xfffffffe;
  static constexpr std::uint32_t kErased = 0xfffffffd;
  // The listed walk ends where the bitmap has no more slots.
  static_assert(slot_bitmap::kNone == kNone);

  // What every entry has, kept in list order.
  struct entry_slot {
    std::int32_t id;
    std::int32_t count;
    // Index of the entry's record, or kNoRecord (empty name, value 0) or kErased.
    std::uint32_t record;
  };
  // What only an entry with a name or a value needs. Links are slot numbers; kNone ends them.
  struct entry_record {
    std::string name;
    double electronegativity = 0.0;
    // The entry's slot; for a free record, the next free record.
    std::uint32_t slot = kNone;
    // name_hash(name).
    std::uint32_t hash = 0;
    // The live entries before and after this one.
    std::uint32_t live_prev = kNone;
    std::uint32_t live_next = kNone;
    // Entries of the same name, in list order; the first one's same_prev is the last one.
    std::uint32_t same_prev = kNone;
    std::uint32_t same_next = kNone;
  };

  // The name of every entry without a record.
  static const std::string& no_name();
  // name_hash of the empty name.
  static std::uint32_t no_name_hash();
  // The record of the entry in the slot, which must have one.
  const entry_record& record_at(std::uint32_t slot) const { return records_[slots_[slot].record]; }
  entry_record& record_at(std::uint32_t slot) { return records_[slots_[slot].record]; }
  // The first entry in slot s or after it, or null.
  position entry_from(std::uint32_t s) const;
  // Whether the entry in the slot has a non-empty name.
  bool is_live(std::uint32_t slot) const;
  // Adds an entry at the back; its name comes by value, as it may be a view into this list.
  void append(std::string name, std::uint32_t hash, std::int32_t count, double electronegativity,
              std::int32_t id);
  // A record to fill, reused from the free ones when there is one; free_record gives it back.
  std::uint32_t new_record();
  void free_record(std::uint32_t index);
  // Adds the entry to the back of the live order, or takes it out.
  void link_live_at_back(std::uint32_t slot);
  void unlink_live(std::uint32_t slot);
  // Makes the entry known to every lookup its name calls for, or unknown to them.
  void index(std::uint32_t slot);
  void unindex(std::uint32_t slot);
  // Adds the entry to the end of its name's chain in the name table, or takes it out.
  void join_same_name(std::uint32_t slot);
  void leave_same_name(std::uint32_t slot);
  // The bucket holding the record of name's first entry, or the free bucket where it would go.
  // A bucket holding known_record is taken as the name's without comparing names.
  std::size_t bucket_of(std::string_view name, std::uint32_t hash,
                        std::uint32_t known_record = kNone) const;
  // Doubles the name table; free_bucket empties one bucket of it.
  void grow_buckets();
  void free_bucket(std::size_t bucket);
  // Follows a count that crossed 1 in the entries show lists.
  void listed_count_changed(std::uint32_t slot);
  // Adds the entry to the entries show lists, or takes it out.
  void list(std::uint32_t slot);
  void unlist(std::uint32_t slot);
  // Counts an entry without a name, or stops counting it, keeping the first one known.
  void note_empty_named(std::uint32_t slot);
  void forget_empty_named(std::uint32_t slot);
  // Rebuilds the list without its erased slots.
  void pack();
  // Exchanges the contents with other.
  void swap(chemical_list& other) noexcept;
  // The entry in the slot as the value index knows it.
  indexed_entry as_indexed(std::uint32_t slot) const;

  block_store<entry_slot> slots_;
  block_store<entry_record> records_;
  std::uint32_t free_records_ = kNone;
  std::uint32_t live_head_ = kNone;
  std::uint32_t live_tail_ = kNone;
  std::size_t size_ = 0;
  std::size_t live_size_ = 0;
  std::size_t listed_count_ = 0;
  // The slots of the entries show lists.
  slot_bitmap listed_;
  // Entries whose name is empty, and the first of them in list order (kNone if none).
  std::size_t empty_named_ = 0;
  std::uint32_t first_empty_named_ = kNone;
  // One bucket of the name table: a name's hash and the record of its first entry, or kNone. The
  // hash is kept here so that a probe reads no record unless the hashes agree.
  struct name_bucket {
    std::uint32_t hash;
    std::uint32_t record;
  };
  // Open-addressing table of names, at most three quarters full.
  std::vector<name_bucket> buckets_;
  std::size_t names_ = 0;
  std::unique_ptr<value_index> by_value_;
};

// Converts a typed count the way atoi does, clamped into the signed 32-bit range.
std::int32_t parse_count(const std::string& word);
// Prints "add_chem(formula)" and merges c into the first entry of its name, or appends it.
void add_chem(Molvane::chemical_list& chemicals, const Molvane::chemical& c);
void add_chem(Molvane::chemical_list& chemicals, const chemical_view& c);
// The view of a chemical record.
chemical_view view_of(const Molvane::chemical& c);

}  // namespace molvane

#endif  // MOLVANE_CHEMICALS_H_

/*
 * Keeps the list of chemicals as numbered slots, with names and values in separate records, and
 * reads new chemicals from the console into it. Adding goes through append, which fills a slot and
 * calls index; index enters a named entry in the live order, the listed set, the same-name hash
 * table and, once built, the value index. Removing or emptying an entry calls unindex first, while
 * its name, count and value can still be read. Slot numbers follow list order, and erased slots
 * stay in place until pack renumbers the rest. The input path parses a count, works out an
 * electronegativity, and either raises the count of an entry with the same name or appends a new
 * one.
 */
#include "chemicals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"

namespace molvane {

namespace {

constexpr std::int32_t kCountMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kCountMin = std::numeric_limits<std::int32_t>::min();

}  // namespace

Molvane::chemical::chemical() : id(sim->draw_chemical_id()) {}

// Applies the canonical form once to whatever name holds now. Since the form is not idempotent, a
// further call may change the name again.
void Molvane::chemical::compute_name() {
  name = canonical_formula(name);
}

Molvane::chemical_list::chemical_list(const chemical_list& other) {
  for (position p = other.front(); p != nullptr; p = other.next(p)) push_back(other.at(p));
}

// The copy is completed before anything is swapped, so an exception while copying leaves this list
// as it was.
Molvane::chemical_list& Molvane::chemical_list::operator=(const chemical_list& other) {
  if (this == &other) return *this;
  chemical_list copy(other);
  swap(copy);
  return *this;
}

Molvane::chemical_list::chemical_list(chemical_list&& other) noexcept {
  swap(other);
}

// The old contents end up in taken and are destroyed on return, while other is left as an empty
// list rather than holding them.
Molvane::chemical_list& Molvane::chemical_list::operator=(chemical_list&& other) noexcept {
  if (this == &other) return *this;
  chemical_list taken(std::move(other));
  swap(taken);
  return *this;
}

Molvane::chemical_list::~chemical_list() = default;

void Molvane::chemical_list::swap(chemical_list& other) noexcept {
  slots_.swap(other.slots_);
  records_.swap(other.records_);
  std::swap(free_records_, other.free_records_);
  std::swap(live_head_, other.live_head_);
  std::swap(live_tail_, other.live_tail_);
  std::swap(size_, other.size_);
  std::swap(live_size_, other.live_size_);
  std::swap(listed_count_, other.listed_count_);
  listed_.swap(other.listed_);
  std::swap(empty_named_, other.empty_named_);
  std::swap(first_empty_named_, other.first_empty_named_);
  buckets_.swap(other.buckets_);
  std::swap(names_, other.names_);
  by_value_.swap(other.by_value_);
}

// Walks forward from s over erased slots. Emptied entries still count as entries and are returned;
// past the last slot the result is null.
Molvane::chemical_list::position Molvane::chemical_list::entry_from(std::uint32_t s) const {
  for (; s < slots_.size(); ++s) {
    if (slots_[s].record != kErased) return position(s);
  }
  return nullptr;
}

Molvane::chemical_list::position Molvane::chemical_list::front() const {
  return entry_from(0);
}

Molvane::chemical_list::position Molvane::chemical_list::next(position p) const {
  return entry_from(p.slot() + 1);
}

const std::string& Molvane::chemical_list::no_name() {
  static const std::string empty;
  return empty;
}

std::uint32_t Molvane::chemical_list::no_name_hash() {
  static const std::uint32_t hash = name_hash("");
  return hash;
}

// Live means having a non-empty name. An entry may own a record only for its value and still not
// be live, so both the record and the name are tested.
bool Molvane::chemical_list::is_live(std::uint32_t slot) const {
  const std::uint32_t r = slots_[slot].record;
  return r != kNoRecord && r != kErased && !records_[r].name.empty();
}

// The hash must be name_hash of the name. Among entries sharing a name the earliest in the list is
// returned, because the bucket holds the head of a chain kept in list order.
Molvane::chemical_list::position Molvane::chemical_list::find(std::string_view name,
                                                              std::uint32_t hash) const {
  if (name.empty()) return position(first_empty_named_);
  // With no names the bucket table may still have size 0, and bucket_of would then compute its
  // mask from 0 - 1 and read outside it.
  if (names_ == 0) return nullptr;
  const std::uint32_t r = buckets_[bucket_of(name, hash)].record;
  return r == kNone ? nullptr : position(records_[r].slot);
}

void Molvane::chemical_list::push_back(const chemical& c) {
  push_back(view_of(c));
}

void Molvane::chemical_list::push_back(const chemical_view& c) {
  append(c.name, c.name_hash, c.count, c.electronegativity, c.id);
}

// The name arrives by value, so it is already copied before records_ or slots_ can grow; the
// source may therefore be an entry of this same list. The id is taken as given, and none is drawn.
void Molvane::chemical_list::append(std::string name, std::uint32_t hash, std::int32_t count,
                                    double electronegativity, std::int32_t id) {
  // Slot numbers stand for list order in the value index, so they must never wrap.
  if (slots_.size() >= kErased) throw std::length_error("chemical list too long");
  // An entry without a name and with value +0.0 keeps kNoRecord. Because -0.0 compares equal to
  // 0.0, the signbit test is what gives it a record and preserves its sign.
  std::uint32_t r = kNoRecord;
  // Only a name or a value (+0.0 is what an emptied entry holds) needs a record.
  if (!name.empty() || electronegativity != 0.0 || std::signbit(electronegativity)) {
    r = new_record();
    records_[r].name = std::move(name);
    records_[r].hash = hash;
    records_[r].electronegativity = electronegativity;
  }
  const std::uint32_t s = slots_.push({id, count, r});
  if (r != kNoRecord) records_[r].slot = s;
  ++size_;
  index(s);
}

// Free records form a chain through their slot field, so a reused record still holds that link,
// and stale other fields, until the caller overwrites them.
std::uint32_t Molvane::chemical_list::new_record() {
  if (free_records_ == kNone) return records_.push({});
  const std::uint32_t r = free_records_;
  free_records_ = records_[r].slot;
  return r;
}

void Molvane::chemical_list::free_record(std::uint32_t index) {
  entry_record& r = records_[index];
  // Swapped out rather than cleared, so a long name's storage is given back now.
  std::string().swap(r.name);
  r.slot = free_records_;
  free_records_ = index;
}

// The position must name an entry not yet erased, or the counts would drop twice. Positions held
// by callers may stop matching their entries afterwards, since packing renumbers slots: with 10
// slots, going from 5 entries to 4 leaves 6 erased and triggers it.
void Molvane::chemical_list::erase(position p) {
  const std::uint32_t s = p.slot();
  unindex(s);
  entry_slot& entry = slots_[s];
  if (entry.record != kNoRecord) free_record(entry.record);
  entry.record = kErased;
  --size_;
  // Erased slots are skipped by every walk; once they are the majority the list is packed, so
  // a walk never costs more than twice its entries.
  if (slots_.size() - size_ > size_) pack();
}

void Molvane::chemical_list::pack() {
  chemical_list packed(*this);
  // Noted before the swap, because the copy is made without a value index. The rebuilt one starts
  // from all live entries and remembers nothing that was set aside in the old one.
  const bool indexed = by_value_ != nullptr;
  swap(packed);
  if (indexed) by_value();
}

void Molvane::chemical_list::clear() {
  chemical_list none;
  swap(none);
}

// To be called only when a count has crossed between listed and not listed. list and unlist adjust
// listed_count_ unconditionally, so a call without such a change would count the entry twice or
// drop it twice.
void Molvane::chemical_list::listed_count_changed(std::uint32_t s) {
  if (!is_live(s)) return;
  if (is_listed(slots_[s].count)) {
    list(s);
  } else {
    unlist(s);
  }
}

void Molvane::chemical_list::list(std::uint32_t s) {
  listed_.set(s);
  ++listed_count_;
}

void Molvane::chemical_list::unlist(std::uint32_t s) {
  listed_.reset(s);
  --listed_count_;
}

// The entry keeps its slot, and so its place in the list, but loses its name and value and takes
// the id and count of a newly constructed chemical. From then on it is found only as an
// empty-named entry.
void Molvane::chemical_list::empty_entry(position p) {
  const std::uint32_t s = p.slot();
  unindex(s);
  entry_slot& entry = slots_[s];
  if (entry.record != kNoRecord) free_record(entry.record);
  const chemical emptied;
  entry = {emptied.id, emptied.count, kNoRecord};
  index(s);
}

indexed_entry Molvane::chemical_list::as_indexed(std::uint32_t slot) const {
  return {slot, slots_[slot].id};
}

// Built on first use from the live chain, which runs in list order; after that index and unindex
// keep it current.
value_index& Molvane::chemical_list::by_value() {
  if (by_value_ == nullptr) {
    by_value_ = std::make_unique<value_index>();
    std::vector<value_index::valued_entry> live;
    live.reserve(live_size_);
    for (std::uint32_t s = live_head_; s != kNone; s = record_at(s).live_next) {
      live.push_back({record_at(s).electronegativity, as_indexed(s)});
    }
    by_value_->build(live);
  }
  return *by_value_;
}

// Needs by_value() to have been called before, since the index is used without a null test, and a
// live entry, since its value is read from its record.
void Molvane::chemical_list::set_aside(position p) {
  const std::uint32_t s = p.slot();
  by_value_->set_aside(record_at(s).electronegativity, as_indexed(s));
}

void Molvane::chemical_list::put_back(position p) {
  const std::uint32_t s = p.slot();
  by_value_->put_back(record_at(s).electronegativity, as_indexed(s));
}

void Molvane::chemical_list::link_live_at_back(std::uint32_t s) {
  // Names never become non-empty again, so live entries only ever join at the back.
  entry_record& r = record_at(s);
  r.live_prev = live_tail_;
  r.live_next = kNone;
  (live_tail_ != kNone ? record_at(live_tail_).live_next : live_head_) = s;
  live_tail_ = s;
  ++live_size_;
}

// At either end of the chain the missing neighbour's link is replaced by live_head_ or live_tail_,
// so removing the sole live entry sets both to kNone.
void Molvane::chemical_list::unlink_live(std::uint32_t s) {
  entry_record& r = record_at(s);
  (r.live_prev != kNone ? record_at(r.live_prev).live_next : live_head_) = r.live_next;
  (r.live_next != kNone ? record_at(r.live_next).live_prev : live_tail_) = r.live_prev;
  r.live_prev = r.live_next = kNone;
  --live_size_;
}

// An entry is known to the lookups its name calls for: the empty-name count, or its name's chain,
// the live order and (once built) the value index.
void Molvane::chemical_list::index(std::uint32_t s) {
  if (!is_live(s)) {
    note_empty_named(s);
    return;
  }
  link_live_at_back(s);
  if (is_listed(slots_[s].count)) list(s);
  if (by_value_ != nullptr) by_value_->insert(record_at(s).electronegativity, as_indexed(s));
  join_same_name(s);
}

// Must run before the name, value or record changes: each lookup is left using the same keys it
// was joined with.
void Molvane::chemical_list::unindex(std::uint32_t s) {
  if (!is_live(s)) {
    forget_empty_named(s);
    return;
  }
  unlink_live(s);
  if (is_listed(slots_[s].count)) unlist(s);
  if (by_value_ != nullptr) {
    by_value_->erase(record_at(s).electronegativity, as_indexed(s));
  }
  leave_same_name(s);
}

void Molvane::chemical_list::note_empty_named(std::uint32_t s) {
  ++empty_named_;
  // An entry emptied later may stand earlier in the list: with 7 as the first, emptying slot 3
  // moves it to 3, while emptying slot 9 leaves it.
  first_empty_named_ = std::min(first_empty_named_, s);
}

void Molvane::chemical_list::forget_empty_named(std::uint32_t s) {
  --empty_named_;
  if (s != first_empty_named_) return;
  // Only a direct erase comes here (a typed name is never empty); the next one is after it.
  first_empty_named_ = kNone;
  if (empty_named_ == 0) return;
  // Starts after s because s has not been marked erased yet and would find itself again.
  for (std::uint32_t t = s + 1; t < slots_.size(); ++t) {
    const std::uint32_t r = slots_[t].record;
    if (r != kErased && (r == kNoRecord || records_[r].name.empty())) {
      first_empty_named_ = t;
      return;
    }
  }
}

// The chain's head keeps the last entry's slot in same_prev, so joining needs no walk. With slots
// 2 and 5 chained, adding 9 reads 5 from the head, links 5 to 9 and stores 9 in the head.
void Molvane::chemical_list::join_same_name(std::uint32_t s) {
  entry_record& r = record_at(s);
  r.same_next = kNone;
  // Growth comes before the bucket is looked up, as it moves buckets. At 16 buckets the limit is
  // 12 names, so empty buckets remain and every probe comes to an end.
  if (names_ + 1 > buckets_.size() / 4 * 3) grow_buckets();
  const std::size_t bucket = bucket_of(r.name, r.hash);
  if (buckets_[bucket].record == kNone) {
    buckets_[bucket] = {r.hash, slots_[s].record};
    ++names_;
    r.same_prev = s;
    return;
  }
  entry_record& first = records_[buckets_[bucket].record];
  const std::uint32_t last = first.same_prev;
  record_at(last).same_next = s;
  r.same_prev = last;
  first.same_prev = s;
}

void Molvane::chemical_list::leave_same_name(std::uint32_t s) {
  entry_record& r = record_at(s);
  // Passing the entry's own record lets a chain head be recognised by number, without comparing
  // strings.
  const std::size_t bucket = bucket_of(r.name, r.hash, slots_[s].record);
  entry_record& first = records_[buckets_[bucket].record];
  if (&first == &r) {
    if (r.same_next == kNone) {
      free_bucket(bucket);
      --names_;
      return;
    }
    entry_record& second = record_at(r.same_next);
    // The new head inherits the slot of the last entry. If it is now alone, that slot is its own,
    // just as join_same_name sets up a single entry.
    second.same_prev = r.same_prev;
    buckets_[bucket].record = slots_[r.same_next].record;
    return;
  }
  record_at(r.same_prev).same_next = r.same_next;
  (r.same_next != kNone ? record_at(r.same_next) : first).same_prev = r.same_prev;
}

// Returns the bucket holding the name, or the empty one where it would go. The mask works as a
// modulus because the table size is a power of two.
std::size_t Molvane::chemical_list::bucket_of(std::string_view name, std::uint32_t hash,
                                              std::uint32_t known_record) const {
  const std::size_t mask = buckets_.size() - 1;
  for (std::size_t b = hash & mask;; b = (b + 1) & mask) {
    const name_bucket& bucket = buckets_[b];
    if (bucket.record == kNone) return b;
    if (bucket.hash == hash &&
        (bucket.record == known_record || records_[bucket.record].name == name)) {
      return b;
    }
  }
}

// Only the buckets move; the stored hashes place them again without reading a name, and the names
// are already distinct, so no comparison is needed.
void Molvane::chemical_list::grow_buckets() {
  std::vector<name_bucket> old(std::max<std::size_t>(16, buckets_.size() * 2),
                               name_bucket{0, kNone});
  old.swap(buckets_);
  const std::size_t mask = buckets_.size() - 1;
  for (const name_bucket& bucket : old) {
    if (bucket.record == kNone) continue;
    std::size_t b = bucket.hash & mask;
    while (buckets_[b].record != kNone) b = (b + 1) & mask;
    buckets_[b] = bucket;
  }
}

// Linear probing without tombstones: the names after the freed bucket that would be found
// through it move back into it.
void Molvane::chemical_list::free_bucket(std::size_t bucket) {
  const std::size_t mask = buckets_.size() - 1;
  std::size_t hole = bucket;
  for (std::size_t b = (hole + 1) & mask; buckets_[b].record != kNone; b = (b + 1) & mask) {
    // With 16 buckets, a hole at 15 and a name in bucket 0: home 15 means it was pushed past the
    // hole, so it moves back; home 0 means it stays, since a probe for it never crosses the hole.
    const std::size_t home = buckets_[b].hash & mask;
    // The name in b may fill the hole when its home is not cyclically within (hole, b].
    const bool home_after_hole =
        hole <= b ? (home > hole && home <= b) : (home > hole || home <= b);
    if (home_after_hole) continue;
    buckets_[hole] = buckets_[b];
    hole = b;
  }
  buckets_[hole] = {0, kNone};
}

// A word without leading digits gives 0 and trailing text is ignored, so "12x" gives 12. Values
// outside 32 bits are clamped: "3000000000" gives 2147483647.
std::int32_t parse_count(const std::string& word) {
  // strtol reads what atoi reads, but holds at its bounds where atoi would be undefined.
  const long long value = std::strtoll(word.c_str(), nullptr, 10);
  if (value > kCountMax) return kCountMax;
  if (value < kCountMin) return kCountMin;
  return static_cast<std::int32_t>(value);
}

// The name is hashed here once, and add_chem uses that hash for both the search and the append.
chemical_view view_of(const Molvane::chemical& c) {
  return {c.name, c.count, c.electronegativity, c.id, name_hash(c.name)};
}

void add_chem(Molvane::chemical_list& chemicals, const Molvane::chemical& c) {
  add_chem(chemicals, view_of(c));
}

void add_chem(Molvane::chemical_list& chemicals, const chemical_view& c) {
  out_line("add_chem(", c.name, ")");
  const Molvane::chemical_list::position existing = chemicals.find(c.name, c.name_hash);
  if (existing != nullptr) {
    // Only the count is merged; the id and electronegativity passed in are dropped in favour of
    // the entry's own. An empty name merges into the first empty-named entry.
    chemicals.add_count(existing, c.count);
  } else {
    chemicals.push_back(c);
  }
}

void Molvane::input(chemical_list& chemicals, element_map& elements) {
  out_line("please enter a chemical...");
  out_line("ex: CO2 for carbon dioxide...");
  out_prompt("input> ");
  chemical entered;
  read_word(entered.name, word_kind::formula);
  out_line("please enter the number of them you have...");
  out_prompt("intpu> ");
  std::string count_word;
  read_word(count_word, word_kind::count);
  entered.count = parse_count(count_word);
  // Worked out from the name as typed, before it is put into canonical form below.
  entered.electronegativity = formula_electronegativity(entered.name, elements);
  // The canonical form is applied twice; a form that is its own canonical form needs no second.
  bool settled;
  entered.name = canonical_formula(entered.name, settled);
  if (!settled) entered.compute_name();
  add_chem(chemicals, entered);
}

}  // namespace molvane

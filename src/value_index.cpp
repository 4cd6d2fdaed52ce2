#include "value_index.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <new>

#include "simulator.h"

namespace molvane {

namespace {

// No node: ends a link.
constexpr std::uint32_t kNil = 0xffffffff;
// A run's first_unpassed while the search has passed over none of its entries.
constexpr std::uint32_t kNotPassed = 0xffffffff;

constexpr std::uint8_t kind_bit(unsigned kind) {
  return static_cast<std::uint8_t>(1u << kind);
}

}  // namespace

// Bits of a node's flags besides its marks (bit k: the search of kind k has marked it inert).
constexpr std::uint8_t kSkipped = 1 << 3;  // the current search found it inert: tries it no more
constexpr std::uint8_t kShared = 1 << 4;   // its entries are a run of the shared vector
constexpr std::uint8_t kPresent = 1 << 5;  // its single entry is in the index (not set aside)
constexpr std::uint8_t kPassed = 1 << 6;   // the current search passed over its single entry
constexpr std::uint8_t kMarks = 0x7;

struct value_index::node {
  double key = 0.0;
  std::int32_t id = 0;
  std::uint32_t left = kNil;
  std::uint32_t right = kNil;
  // The seq of the single entry, or (kShared) the number of the run_info of the entries.
  std::uint32_t entry = 0;
  summary sum;
  std::uint8_t flags = kPresent;
};

// The entries of a node with more than one, in list order: runs_[begin, begin + size), with room
// up to begin + room; head is the first present one (size if none), removed counts the others.
struct value_index::run_info {
  std::uint32_t begin = 0;
  std::uint32_t size = 0;
  std::uint32_t room = 0;
  std::uint32_t head = 0;
  std::uint32_t removed = 0;
  // While a search passes over the run's entries as first reactants: the first one it has not
  // passed over. Within a search entries are only set aside and put back, so offsets hold.
  std::uint32_t first_unpassed = kNotPassed;
  // The seqs of the head and of the first entry not passed over, or kNoEntry.
  std::uint32_t head_seq = kNoEntry;
  std::uint32_t untried_seq = kNoEntry;
};

// What the queries over a band fold, node by node and subtree by subtree: the two earliest entries
// with different numbers; the earliest untried entry; whether a node is marked for a kind.
struct value_index::earliest_policy {
  using result = earliest_two;
  const value_index& index;
  result none() const { return {}; }
  result own(const node& n) const { return index.of_run(n); }
  result whole(std::uint32_t t) const { return t == kNil ? none() : index.nodes_[t].sum.earliest; }
  static result join(const result& a, const result& b) { return combine(a, b); }
};

struct value_index::untried_policy {
  using result = std::uint32_t;
  const value_index& index;
  result none() const { return kNoEntry; }
  result own(const node& n) const {
    return (n.flags & kSkipped) != 0 ? kNoEntry : index.untried_of(n);
  }
  result whole(std::uint32_t t) const {
    return t == kNil ? none() : index.nodes_[t].sum.first_untried;
  }
  static result join(result a, result b) { return std::min(a, b); }
};

struct value_index::marked_policy {
  using result = bool;
  const value_index& index;
  unsigned kind;
  result none() const { return false; }
  result own(const node& n) const { return (n.flags & kind_bit(kind)) != 0; }
  result whole(std::uint32_t t) const {
    return t != kNil && (index.nodes_[t].sum.inert_below & kind_bit(kind)) != 0;
  }
  static result join(result a, result b) { return a || b; }
};

value_index::value_index() : free_nodes_(kNil), root_(kNil), priority_seed_(process_seed()) {
  // A node fills one cache line.
  static_assert(sizeof(node) == 64);
}

value_index::~value_index() = default;

inline value_index::earliest_two value_index::combine(const earliest_two& a,
                                                      const earliest_two& b) {
  if (b.first == kNoEntry) return a;
  if (a.first == kNoEntry) return b;
  const earliest_two& winner = a.first < b.first ? a : b;
  const earliest_two& other = a.first < b.first ? b : a;
  // The winner's second already carries another number than its first; of the other's two, the
  // first is the earlier unless it carries the winner's number.
  earliest_two best = winner;
  const bool other_first_differs = other.first_id != winner.first_id;
  const std::uint32_t seq = other_first_differs ? other.first : other.second;
  if (seq < best.second) {
    best.second = seq;
    best.second_id = other_first_differs ? other.first_id : other.second_id;
  }
  return best;
}

inline std::uint32_t value_index::head_of(const node& n) const {
  if ((n.flags & kShared) != 0) return run_infos_[n.entry].head_seq;
  return (n.flags & kPresent) != 0 ? n.entry : kNoEntry;
}

inline std::uint32_t value_index::untried_of(const node& n) const {
  if ((n.flags & kShared) != 0) return run_infos_[n.entry].untried_seq;
  return (n.flags & (kPresent | kPassed)) == kPresent ? n.entry : kNoEntry;
}

inline value_index::earliest_two value_index::of_run(const node& n) const {
  const std::uint32_t head = head_of(n);
  if (head == kNoEntry) return {};
  return {head, n.id, kNoEntry, 0};
}

void value_index::refresh_run(run_info& run) const {
  run.head_seq = run.head < run.size ? runs_[run.begin + run.head].seq : kNoEntry;
  const std::uint32_t at = run.first_unpassed != kNotPassed ? run.first_unpassed : run.head;
  run.untried_seq = at < run.size ? runs_[run.begin + at].seq : kNoEntry;
}

namespace {

// What a node's run offers first reactants of each kind, and the untried entry, before its
// subtrees are taken in.
template <class Summary>
void start_untried(Summary& sum, std::uint32_t untried, std::uint8_t inert, bool skipped,
                   std::uint32_t none) {
  for (unsigned kind = 0; kind < std::size(sum.first_to_try); ++kind) {
    sum.first_to_try[kind] = (inert >> kind & 1) != 0 ? none : untried;
  }
  sum.first_untried = skipped ? none : untried;
}

template <class Summary>
void take_in_untried(Summary& sum, const Summary& below) {
  for (unsigned kind = 0; kind < std::size(sum.first_to_try); ++kind) {
    sum.first_to_try[kind] = std::min(sum.first_to_try[kind], below.first_to_try[kind]);
  }
  sum.first_untried = std::min(sum.first_untried, below.first_untried);
}

}  // namespace

bool value_index::update_all(std::uint32_t t) {
  node& n = nodes_[t];
  summary sum;
  sum.earliest = of_run(n);
  start_untried(sum, untried_of(n), n.flags & kMarks, (n.flags & kSkipped) != 0, kNoEntry);
  sum.inert_below = n.flags & kMarks;
  for (const std::uint32_t child : {n.left, n.right}) {
    if (child == kNil) continue;
    const summary& below = nodes_[child].sum;
    sum.earliest = combine(sum.earliest, below.earliest);
    take_in_untried(sum, below);
    sum.inert_below |= below.inert_below;
  }
  const bool changed = !(sum == n.sum);
  n.sum = sum;
  return changed;
}

bool value_index::update_untried(std::uint32_t t) {
  node& n = nodes_[t];
  summary sum = n.sum;
  start_untried(sum, untried_of(n), n.flags & kMarks, (n.flags & kSkipped) != 0, kNoEntry);
  for (const std::uint32_t child : {n.left, n.right}) {
    if (child != kNil) take_in_untried(sum, nodes_[child].sum);
  }
  const bool changed = !(sum == n.sum);
  n.sum = sum;
  return changed;
}

bool value_index::update_marks(std::uint32_t t, unsigned kind) {
  node& n = nodes_[t];
  summary sum = n.sum;
  const std::uint32_t untried = untried_of(n);
  sum.first_to_try[kind] = (n.flags & kind_bit(kind)) != 0 ? kNoEntry : untried;
  sum.first_untried = (n.flags & kSkipped) != 0 ? kNoEntry : untried;
  sum.inert_below = n.flags & kMarks;
  for (const std::uint32_t child : {n.left, n.right}) {
    if (child == kNil) continue;
    const summary& below = nodes_[child].sum;
    sum.first_to_try[kind] = std::min(sum.first_to_try[kind], below.first_to_try[kind]);
    sum.first_untried = std::min(sum.first_untried, below.first_untried);
    sum.inert_below |= below.inert_below;
  }
  const bool changed = !(sum == n.sum);
  n.sum = sum;
  return changed;
}

namespace {

// Nodes are ordered by value, then by number; equal values (0.0 and -0.0 included) are
// neighbours in the tree, as a band query needs. Whether (value, id) comes before (key, key_id):
bool comes_before(double value, std::int32_t id, double key, std::int32_t key_id) {
  return value < key || (!(key < value) && id < key_id);
}

}  // namespace

inline std::uint32_t value_index::priority(std::uint32_t t) const {
  return static_cast<std::uint32_t>(mix_words(priority_seed_ ^ t, 0xd1b54a32d192ed03ULL));
}

std::uint32_t value_index::new_node(double value, const indexed_entry& entry) {
  node fresh;
  fresh.key = value;
  fresh.id = entry.id;
  fresh.entry = entry.seq;
  std::uint32_t t = free_nodes_;
  if (t != kNil) {
    free_nodes_ = nodes_[t].left;
    nodes_[t] = fresh;
  } else {
    // Node numbers are 32 bits wide; a list that long has run out of memory.
    if (nodes_.size() >= kNil) throw std::bad_alloc();
    t = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(fresh);
  }
  ++node_count_;
  return t;
}

void value_index::free_node(std::uint32_t t) {
  node& n = nodes_[t];
  if ((n.flags & kShared) != 0) {
    room_left_ += run_infos_[n.entry].room;
    free_run_infos_.push_back(n.entry);
  }
  n.flags = 0;
  n.left = free_nodes_;
  free_nodes_ = t;
  --node_count_;
}

void value_index::share_run(node& n) {
  run_info run;
  run.begin = static_cast<std::uint32_t>(runs_.size());
  run.room = run.size = 1;
  const bool present = (n.flags & kPresent) != 0;
  run.head = present ? 0 : 1;
  run.removed = present ? 0 : 1;
  if ((n.flags & kPassed) != 0) run.first_unpassed = 1;
  runs_.push_back({n.entry, present});
  refresh_run(run);
  std::uint32_t number;
  if (free_run_infos_.empty()) {
    number = static_cast<std::uint32_t>(run_infos_.size());
    run_infos_.push_back(run);
  } else {
    number = free_run_infos_.back();
    free_run_infos_.pop_back();
    run_infos_[number] = run;
  }
  n.entry = number;
  n.flags = static_cast<std::uint8_t>((n.flags | kShared) & ~(kPresent | kPassed));
}

void value_index::grow_run(run_info& run) {
  const std::size_t room = std::max<std::size_t>(1, std::size_t{run.room} * 2);
  const bool at_end = run.begin + run.room == runs_.size();
  const std::size_t begin = at_end ? run.begin : runs_.size();
  // Offsets into the shared vector are 32 bits wide; a list that long has run out of memory.
  if (begin + room > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  runs_.resize(begin + room);
  if (!at_end) {
    std::copy(runs_.begin() + run.begin, runs_.begin() + run.begin + run.size,
              runs_.begin() + begin);
    room_left_ += run.room;
    run.begin = static_cast<std::uint32_t>(begin);
  }
  run.room = static_cast<std::uint32_t>(room);
}

void value_index::pack_runs() {
  std::vector<run_entry> packed;
  packed.reserve(runs_.size() - room_left_);
  // A freed node has no flags, so each run in use is met once, through its node.
  for (const node& n : nodes_) {
    if ((n.flags & kShared) == 0) continue;
    run_info& run = run_infos_[n.entry];
    const std::size_t begin = packed.size();
    packed.insert(packed.end(), runs_.begin() + run.begin, runs_.begin() + run.begin + run.size);
    run.begin = static_cast<std::uint32_t>(begin);
    run.room = run.size;
  }
  runs_.swap(packed);
  room_left_ = 0;
}

namespace {

constexpr auto by_seq = [](const auto& entry, std::uint32_t seq) { return entry.seq < seq; };

}  // namespace

void value_index::add_to_run(std::uint32_t t, std::uint32_t seq) {
  node& n = nodes_[t];
  if ((n.flags & kShared) == 0) {
    // An entry set aside comes back.
    if (n.entry == seq) {
      n.flags |= kPresent;
      return;
    }
    share_run(n);
  }
  run_info& run = run_infos_[n.entry];
  const auto first = runs_.begin() + run.begin;
  const auto at = std::lower_bound(first, first + run.size, seq, by_seq);
  const std::uint32_t offset = static_cast<std::uint32_t>(at - first);
  if (offset < run.size && at->seq == seq) {
    if (!at->present) --run.removed;
    at->present = true;
  } else {
    if (run.size == run.room) grow_run(run);
    const auto base = runs_.begin() + run.begin;
    std::move_backward(base + offset, base + run.size, base + run.size + 1);
    base[offset] = {seq, true};
    ++run.size;
  }
  run.head = std::min(run.head, offset);
  refresh_run(run);
}

void value_index::remove_from_run(node& n, std::uint32_t seq, bool may_compact) {
  if ((n.flags & kShared) == 0) {
    if (n.entry == seq) n.flags &= static_cast<std::uint8_t>(~kPresent);
    return;
  }
  run_info& run = run_infos_[n.entry];
  const auto first = runs_.begin() + run.begin;
  const auto last = first + run.size;
  const auto at = std::lower_bound(first, last, seq, by_seq);
  if (at == last || at->seq != seq || !at->present) return;
  at->present = false;
  ++run.removed;
  while (run.head < run.size && !runs_[run.begin + run.head].present) ++run.head;
  // Removed entries stay in place, so that one set aside can come back; once they are the
  // majority they are dropped.
  if (may_compact && run.removed * 2 > run.size) {
    run.size = static_cast<std::uint32_t>(
        std::remove_if(first, last, [](const run_entry& e) { return !e.present; }) - first);
    run.removed = 0;
    run.head = 0;
  }
  refresh_run(run);
}

void value_index::pass_over_run(node& n) {
  if ((n.flags & kShared) == 0) {
    n.flags |= kPassed;
    return;
  }
  run_info& run = run_infos_[n.entry];
  std::uint32_t at = (run.first_unpassed != kNotPassed ? run.first_unpassed : run.head) + 1;
  while (at < run.size && !runs_[run.begin + at].present) ++at;
  run.first_unpassed = at;
  refresh_run(run);
}

void value_index::end_passes(node& n) {
  n.flags &= static_cast<std::uint8_t>(~(kPassed | kSkipped));
  if ((n.flags & kShared) == 0) return;
  run_info& run = run_infos_[n.entry];
  run.first_unpassed = kNotPassed;
  refresh_run(run);
}

std::uint32_t value_index::insert_into(std::uint32_t t, double value, const indexed_entry& entry,
                                       std::uint8_t& marks, bool& changed) {
  if (t == kNil) {
    t = new_node(value, entry);
    nodes_[t].flags |= marks;
    update_all(t);
    changed = true;
    return t;
  }
  // What this place in the tree summed before: a node rotated up into it is compared with this,
  // not with what it summed below.
  const summary was = nodes_[t].sum;
  // Nodes of the value are neighbours in the tree's order, so a new node's neighbour among them,
  // if it has one, is on its path.
  if (!(value < nodes_[t].key) && !(nodes_[t].key < value)) {
    marks |= nodes_[t].flags & by_value_kinds_;
  }
  const bool before = comes_before(value, entry.id, nodes_[t].key, nodes_[t].id);
  if (before || comes_before(nodes_[t].key, nodes_[t].id, value, entry.id)) {
    std::uint32_t node::*const side = before ? &node::left : &node::right;
    std::uint32_t node::*const other_side = before ? &node::right : &node::left;
    // A new node may move every node, so each is looked up again after the descent.
    const std::uint32_t child = insert_into(nodes_[t].*side, value, entry, marks, changed);
    nodes_[t].*side = child;
    if (priority(child) > priority(t)) {
      nodes_[t].*side = nodes_[child].*other_side;
      nodes_[child].*other_side = t;
      update_all(t);
      t = child;
      changed = true;
    }
  } else {
    add_to_run(t, entry.seq);
    changed = true;
  }
  // A subtree whose summary stayed the same leaves every summary above it as it was.
  if (changed) {
    update_all(t);
    changed = !(nodes_[t].sum == was);
  }
  return t;
}

std::uint32_t value_index::join(std::uint32_t left, std::uint32_t right) {
  if (left == kNil) return right;
  if (right == kNil) return left;
  if (priority(left) > priority(right)) {
    nodes_[left].right = join(nodes_[left].right, right);
    update_all(left);
    return left;
  }
  nodes_[right].left = join(left, nodes_[right].left);
  update_all(right);
  return right;
}

std::uint32_t value_index::remove_from(std::uint32_t t, double value, const indexed_entry& entry,
                                       bool may_compact, bool& changed) {
  if (t == kNil) return kNil;
  node& n = nodes_[t];
  if (comes_before(value, entry.id, n.key, n.id)) {
    n.left = remove_from(n.left, value, entry, may_compact, changed);
  } else if (comes_before(n.key, n.id, value, entry.id)) {
    n.right = remove_from(n.right, value, entry, may_compact, changed);
  } else {
    remove_from_run(n, entry.seq, may_compact);
    changed = true;
    // A node set aside whole stays, so that it comes back with what a search knows of it.
    if (may_compact && head_of(n) == kNoEntry) {
      const std::uint32_t rest = join(n.left, n.right);
      free_node(t);
      return rest;
    }
  }
  if (changed) changed = update_all(t);
  return t;
}

// The nodes are made in the order of their keys, each with its copies in list order, and linked
// into a treap at once: each node takes as left child the last node it outranks among those
// before it still open on the right spine. Summaries are then worked out children first.
void value_index::build(const std::vector<valued_entry>& entries) {
  std::vector<std::uint32_t> order;
  order.reserve(entries.size());
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    if (!std::isnan(entries[i].value)) order.push_back(i);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return comes_before(entries[a].value, entries[a].entry.id, entries[b].value,
                        entries[b].entry.id);
  });
  nodes_.reserve(order.size());
  std::vector<std::uint32_t> spine;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const valued_entry& e = entries[order[i]];
    if (i > 0) {
      const valued_entry& before = entries[order[i - 1]];
      // A copy of the previous key joins its node.
      if (!comes_before(before.value, before.entry.id, e.value, e.entry.id)) {
        add_to_run(spine.back(), e.entry.seq);
        continue;
      }
    }
    const std::uint32_t t = new_node(e.value, e.entry);
    std::uint32_t last = kNil;
    while (!spine.empty() && priority(spine.back()) < priority(t)) {
      last = spine.back();
      spine.pop_back();
    }
    nodes_[t].left = last;
    if (!spine.empty()) nodes_[spine.back()].right = t;
    spine.push_back(t);
  }
  if (spine.empty()) return;
  root_ = spine.front();
  update_subtree(root_);
}

void value_index::update_subtree(std::uint32_t t) {
  if (t == kNil) return;
  update_subtree(nodes_[t].left);
  update_subtree(nodes_[t].right);
  update_all(t);
}

void value_index::insert(double value, const indexed_entry& entry) {
  if (std::isnan(value)) return;
  bool changed = false;
  std::uint8_t marks = 0;
  root_ = insert_into(root_, value, entry, marks, changed);
  // Packed here, with every node in the tree.
  if (room_left_ > runs_.size() / 2) pack_runs();
  note_added(value, marks);
}

void value_index::put_back(double value, const indexed_entry& entry) {
  if (std::isnan(value)) return;
  bool changed = false;
  std::uint8_t marks = 0;
  root_ = insert_into(root_, value, entry, marks, changed);
}

void value_index::erase(double value, const indexed_entry& entry) {
  if (std::isnan(value)) return;
  bool changed = false;
  root_ = remove_from(root_, value, entry, true, changed);
}

void value_index::set_aside(double value, const indexed_entry& entry) {
  if (std::isnan(value)) return;
  bool changed = false;
  root_ = remove_from(root_, value, entry, false, changed);
}

// Each added value costs the kind's searches a few tree queries until it leaves the index or
// has no marked value in reach; past one per node, clearing all marks at once is no dearer.
// A value the kind marks by value has no entry in its bands but those added since it was
// marked, and each of those is kept already for the mark it reaches, so it needs no keeping.
void value_index::note_added(double value, std::uint8_t marked_by_value) {
  for (unsigned kind = 0; kind < kKinds; ++kind) {
    // Without marks there is nothing to take back.
    if (added_too_many_[kind] || (nodes_[root_].sum.inert_below & kind_bit(kind)) == 0) continue;
    if ((marked_by_value & kind_bit(kind)) != 0) continue;
    added_[kind].push_back(value);
    if (added_[kind].size() > std::max<std::size_t>(64, node_count_)) {
      added_too_many_[kind] = true;
      std::vector<double>().swap(added_[kind]);
    }
  }
}

std::uint32_t value_index::first_to_try(unsigned kind) const {
  return root_ != kNil ? nodes_[root_].sum.first_to_try[kind] : kNoEntry;
}

template <class Change, class Update>
bool value_index::change_node(double value, std::int32_t id, const Change& change,
                              const Update& update) {
  bool changed = false;
  return change_below(root_, value, id, change, update, changed);
}

template <class Change, class Update>
bool value_index::change_below(std::uint32_t t, double value, std::int32_t id, const Change& change,
                               const Update& update, bool& changed) {
  if (t == kNil) return false;
  node& n = nodes_[t];
  bool found = true;
  if (comes_before(value, id, n.key, n.id)) {
    found = change_below(n.left, value, id, change, update, changed);
  } else if (comes_before(n.key, n.id, value, id)) {
    found = change_below(n.right, value, id, change, update, changed);
  } else {
    change(n);
    changed = true;
  }
  if (changed) changed = update(t);
  return found;
}

void value_index::mark_by_value(unsigned kind) {
  by_value_kinds_ |= kind_bit(kind);
}

// The nodes of a value are a run of the tree's order: below the nodes where it is met they lie
// on one side of each node, so the walk visits them and the two paths along their edges.
template <class Change>
void value_index::change_value(std::uint32_t t, double value, unsigned kind, const Change& change) {
  if (t == kNil) return;
  const bool below = value < nodes_[t].key;
  const bool above = nodes_[t].key < value;
  if (!above) change_value(nodes_[t].left, value, kind, change);
  if (!below) change_value(nodes_[t].right, value, kind, change);
  if (!below && !above) change(nodes_[t]);
  update_marks(t, kind);
}

// A value marked inert for a kind that marks values has no entry in its bands, and the values
// added later are kept until they leave or find no mark: none of them reaches an entry marked
// during this search, so such entries need not be passed over until it ends.
void value_index::mark_inert(double value, std::int32_t id, unsigned kind) {
  if ((by_value_kinds_ & kind_bit(kind)) != 0) {
    change_value(root_, value, kind, [kind](node& n) { n.flags |= kind_bit(kind); });
    return;
  }
  const bool found = change_node(
      value, id, [kind](node& n) { n.flags |= kind_bit(kind) | kSkipped; },
      [this, kind](std::uint32_t t) { return update_marks(t, kind); });
  if (found) touched_.push_back({value, id});
}

void value_index::unmark(double value, std::int32_t id, unsigned kind) {
  const auto clear = [kind](node& n) { n.flags &= static_cast<std::uint8_t>(~kind_bit(kind)); };
  if ((by_value_kinds_ & kind_bit(kind)) != 0) {
    change_value(root_, value, kind, clear);
    return;
  }
  change_node(value, id, clear, [this, kind](std::uint32_t t) { return update_marks(t, kind); });
}

void value_index::pass_over(double value, std::int32_t id) {
  const bool found = change_node(
      value, id, [this](node& n) { pass_over_run(n); },
      [this](std::uint32_t t) { return update_untried(t); });
  if (found) touched_.push_back({value, id});
}

void value_index::end_search() {
  for (const auto& [value, id] : touched_) {
    change_node(
        value, id, [this](node& n) { end_passes(n); },
        [this](std::uint32_t t) { return update_untried(t); });
  }
  touched_.clear();
}

void value_index::unmark_everywhere(std::uint32_t t, unsigned kind) {
  if (t == kNil || (nodes_[t].sum.inert_below & kind_bit(kind)) == 0) return;
  unmark_everywhere(nodes_[t].left, kind);
  unmark_everywhere(nodes_[t].right, kind);
  nodes_[t].flags &= static_cast<std::uint8_t>(~kind_bit(kind));
  update_marks(t, kind);
}

void value_index::unmark_all(unsigned kind) {
  unmark_everywhere(root_, kind);
  added_[kind].clear();
  added_too_many_[kind] = false;
}

// The values inside a band are contiguous in the tree's order, so below the node where the band
// is first met they form a suffix of its left subtree and a prefix of its right one: one path each.
template <class Policy>
typename Policy::result value_index::fold(const Policy& policy, const void* state,
                                          classifier_fn classify) const {
  std::uint32_t t = root_;
  while (t != kNil) {
    const node& n = nodes_[t];
    switch (classify(state, n.key)) {
      case placement::before:
        t = n.right;
        break;
      case placement::after:
        t = n.left;
        break;
      case placement::inside:
        return Policy::join(
            Policy::join(fold_side(policy, n.left, true, state, classify), policy.own(n)),
            fold_side(policy, n.right, false, state, classify));
    }
  }
  return policy.none();
}

// Below the node where a band is first met, the band is a suffix of the left subtree (everything
// but the values before it) and a prefix of the right one (everything but the values after it):
// each node inside takes in its run and its whole subtree on the band's side.
template <class Policy>
typename Policy::result value_index::fold_side(const Policy& policy, std::uint32_t t, bool suffix,
                                               const void* state, classifier_fn classify) const {
  const placement outside = suffix ? placement::before : placement::after;
  typename Policy::result folded = policy.none();
  while (t != kNil) {
    const node& n = nodes_[t];
    const std::uint32_t inner = suffix ? n.right : n.left;
    const std::uint32_t outer = suffix ? n.left : n.right;
    if (classify(state, n.key) == outside) {
      t = inner;
      continue;
    }
    folded = Policy::join(folded, Policy::join(policy.own(n), policy.whole(inner)));
    t = outer;
  }
  return folded;
}

std::uint32_t value_index::earliest_in(const void* state, classifier_fn classify, bool skip_id,
                                       std::int32_t other_than_id) const {
  const earliest_two best = fold(earliest_policy{*this}, state, classify);
  if (best.first == kNoEntry || !skip_id || best.first_id != other_than_id) return best.first;
  return best.second;
}

std::uint32_t value_index::earliest_untried_in(const void* state, classifier_fn classify) const {
  return fold(untried_policy{*this}, state, classify);
}

bool value_index::any_marked_in(const void* state, classifier_fn classify, unsigned kind) const {
  return fold(marked_policy{*this, kind}, state, classify);
}

}  // namespace molvane

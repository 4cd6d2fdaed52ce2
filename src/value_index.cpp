#include "value_index.h"

#include <algorithm>
#include <cmath>

#include "simulator.h"

namespace molvane {

namespace {

// The entries of one value that carry one record number, in list order. Removing one only marks
// it (present = false), so that an entry set aside for a moment can come back in its place; marked
// entries are dropped once they are the majority.
struct same_id_run {
  std::vector<indexed_entry> entries;
  std::size_t head = 0;
  std::size_t removed = 0;
  // While a search passes over the run's first entries as first reactants: the first one it has
  // not passed over. Within a search entries are only set aside and put back, so indices hold.
  bool passed_over = false;
  std::size_t first_unpassed = 0;

  bool empty() const { return head == entries.size(); }
  const indexed_entry& first() const { return entries[head]; }

  // The earliest entry a search may still try as a first reactant, or null.
  const indexed_entry* first_to_try() const {
    const std::size_t at = passed_over ? first_unpassed : head;
    return at < entries.size() ? &entries[at] : nullptr;
  }

  // Passes over the entry first_to_try gives.
  void pass_over_first() {
    std::size_t at = (passed_over ? first_unpassed : head) + 1;
    while (at < entries.size() && !entries[at].present) ++at;
    first_unpassed = at;
    passed_over = true;
  }

  std::vector<indexed_entry>::iterator find(std::uint64_t seq) {
    return std::lower_bound(
        entries.begin(), entries.end(), seq,
        [](const indexed_entry& entry, std::uint64_t s) { return entry.seq < s; });
  }

  void add(const indexed_entry& entry) {
    auto at = find(entry.seq);
    if (at != entries.end() && at->seq == entry.seq) {
      // An entry set aside comes back.
      if (!at->present) --removed;
      at->present = true;
    } else {
      at = entries.insert(at, entry);
    }
    head = std::min(head, static_cast<std::size_t>(at - entries.begin()));
  }

  void remove(std::uint64_t seq, bool may_compact) {
    const auto at = find(seq);
    if (at == entries.end() || at->seq != seq || !at->present) return;
    at->present = false;
    ++removed;
    while (head < entries.size() && !entries[head].present) ++head;
    if (may_compact && removed * 2 > entries.size()) {
      std::erase_if(entries, [](const indexed_entry& entry) { return !entry.present; });
      removed = 0;
      head = 0;
    }
  }
};

}  // namespace

struct value_index::node {
  double key = 0.0;
  std::uint32_t priority = 0;
  node* left = nullptr;
  node* right = nullptr;
  // The entries of this value by record number.
  std::map<std::int32_t, same_id_run> by_id;
  // Each record number's first entry: (seq, id), in list order.
  std::set<std::pair<std::uint64_t, std::int32_t>> heads;
  // The two earliest entries with different numbers in this node's bucket, and the earliest one
  // not passed over: kept here, since they change only with the bucket, not with the tree above.
  earliest_two bucket;
  const indexed_entry* own_first = nullptr;
  // The two earliest entries with different numbers in this node's subtree.
  earliest_two subtree;
  // Runs whose first entries a search has passed over.
  std::size_t passed_runs = 0;
  // Bit k: the search of kind k has marked this value inert; inert_below: this or a node below.
  std::uint8_t inert = 0;
  std::uint8_t inert_below = 0;
  // For each kind, the earliest entry in this subtree its search may try next.
  const indexed_entry* first_to_try[kKinds] = {};
};

value_index::value_index() : priorities_(process_seed()) {}

value_index::~value_index() {
  destroy(root_);
}

// Without recursion: a node with a left child is rotated right until the node on top has none.
void value_index::destroy(node* t) {
  while (t != nullptr) {
    if (t->left != nullptr) {
      node* l = t->left;
      t->left = l->right;
      l->right = t;
      t = l;
    } else {
      node* r = t->right;
      delete t;
      t = r;
    }
  }
}

value_index::earliest_two value_index::combine(const earliest_two& a, const earliest_two& b) {
  if (b.first == nullptr) return a;
  if (a.first == nullptr) return b;
  const indexed_entry* candidates[] = {a.first, a.second, b.first, b.second};
  earliest_two best;
  for (const indexed_entry* c : candidates) {
    if (c != nullptr && (best.first == nullptr || c->seq < best.first->seq)) best.first = c;
  }
  for (const indexed_entry* c : candidates) {
    if (c == nullptr || c->id == best.first->id) continue;
    if (best.second == nullptr || c->seq < best.second->seq) best.second = c;
  }
  return best;
}

value_index::earliest_two value_index::of_subtree(const node* t) {
  return t != nullptr ? t->subtree : earliest_two{};
}

value_index::earliest_two value_index::of_bucket(const node* t) {
  earliest_two best;
  auto head = t->heads.begin();
  if (head == t->heads.end()) return best;
  best.first = &t->by_id.at(head->second).first();
  if (++head != t->heads.end()) best.second = &t->by_id.at(head->second).first();
  return best;
}

// The earliest entry of the node not passed over: a run that is not passed over offers its head,
// which no later run can beat, so only the passed-over runs before it are looked at.
const indexed_entry* value_index::first_of_bucket(const node* t) {
  const indexed_entry* best = nullptr;
  for (const auto& [seq, id] : t->heads) {
    if (best != nullptr && best->seq < seq) break;
    const same_id_run& run = t->by_id.at(id);
    const indexed_entry* candidate = run.first_to_try();
    if (candidate != nullptr && (best == nullptr || candidate->seq < best->seq)) best = candidate;
    if (!run.passed_over) break;
  }
  return best;
}

namespace {

const indexed_entry* earlier(const indexed_entry* a, const indexed_entry* b) {
  if (a == nullptr) return b;
  if (b == nullptr) return a;
  return b->seq < a->seq ? b : a;
}

}  // namespace

void value_index::refresh_bucket(node* t) {
  t->bucket = of_bucket(t);
  t->own_first = t->passed_runs == 0 ? t->bucket.first : first_of_bucket(t);
}

void value_index::update(node* t) {
  t->subtree = combine(combine(of_subtree(t->left), t->bucket), of_subtree(t->right));
  const indexed_entry* own = t->own_first;
  t->inert_below = t->inert;
  for (unsigned kind = 0; kind < kKinds; ++kind) {
    const indexed_entry* best = (t->inert >> kind & 1) != 0 ? nullptr : own;
    for (const node* child : {t->left, t->right}) {
      if (child != nullptr) best = earlier(best, child->first_to_try[kind]);
    }
    t->first_to_try[kind] = best;
  }
  for (const node* child : {t->left, t->right}) {
    if (child != nullptr) t->inert_below |= child->inert_below;
  }
}

value_index::node* value_index::insert_into(node* t, double value, const indexed_entry& entry,
                                            std::uint64_t& priorities) {
  if (t == nullptr) {
    priorities += 0x9e3779b97f4a7c15ULL;
    t = new node;
    t->key = value;
    t->priority = static_cast<std::uint32_t>(mix_words(priorities, 0xd1b54a32d192ed03ULL));
  }
  if (value < t->key) {
    t->left = insert_into(t->left, value, entry, priorities);
    if (t->left->priority > t->priority) {
      node* l = t->left;
      t->left = l->right;
      l->right = t;
      update(t);
      t = l;
    }
  } else if (t->key < value) {
    t->right = insert_into(t->right, value, entry, priorities);
    if (t->right->priority > t->priority) {
      node* r = t->right;
      t->right = r->left;
      r->left = t;
      update(t);
      t = r;
    }
  } else {
    same_id_run& run = t->by_id[entry.id];
    if (!run.empty()) t->heads.erase({run.first().seq, entry.id});
    run.add(entry);
    t->heads.insert({run.first().seq, entry.id});
    refresh_bucket(t);
  }
  update(t);
  return t;
}

value_index::node* value_index::join(node* left, node* right) {
  if (left == nullptr) return right;
  if (right == nullptr) return left;
  if (left->priority > right->priority) {
    left->right = join(left->right, right);
    update(left);
    return left;
  }
  right->left = join(left, right->left);
  update(right);
  return right;
}

value_index::node* value_index::erase_from(node* t, double value, std::uint64_t seq,
                                           std::int32_t id, bool may_compact) {
  if (t == nullptr) return nullptr;
  if (value < t->key) {
    t->left = erase_from(t->left, value, seq, id, may_compact);
  } else if (t->key < value) {
    t->right = erase_from(t->right, value, seq, id, may_compact);
  } else {
    const auto found = t->by_id.find(id);
    if (found == t->by_id.end()) return t;
    same_id_run& run = found->second;
    if (run.empty()) return t;
    t->heads.erase({run.first().seq, id});
    run.remove(seq, may_compact);
    if (!run.empty()) {
      t->heads.insert({run.first().seq, id});
    } else if (may_compact) {
      // A run set aside whole stays, so that it comes back with what a search knows of it.
      if (run.passed_over) --t->passed_runs;
      t->by_id.erase(found);
    }
    if (t->by_id.empty()) {
      node* rest = join(t->left, t->right);
      delete t;
      return rest;
    }
    refresh_bucket(t);
  }
  update(t);
  return t;
}

void value_index::insert(double value, const indexed_entry& entry) {
  if (std::isnan(value)) return;
  root_ = insert_into(root_, value, entry, priorities_);
  ++entries_;
  note_added(value);
}

void value_index::put_back(double value, const indexed_entry& entry) {
  if (std::isnan(value)) return;
  root_ = insert_into(root_, value, entry, priorities_);
}

void value_index::erase(double value, std::uint64_t seq, std::int32_t id) {
  if (std::isnan(value)) return;
  root_ = erase_from(root_, value, seq, id, true);
  --entries_;
}

// Each added value costs its next search of each kind a few tree queries; past one per entry,
// clearing all marks at once is no dearer.
void value_index::note_added(double value) {
  for (unsigned kind = 0; kind < kKinds; ++kind) {
    // Without marks there is nothing to clear.
    if (added_too_many_[kind] || (root_->inert_below >> kind & 1) == 0) continue;
    added_[kind].push_back(value);
    if (added_[kind].size() > std::max<std::size_t>(64, entries_)) {
      added_too_many_[kind] = true;
      std::vector<double>().swap(added_[kind]);
    }
  }
}

void value_index::forget_added(unsigned kind) {
  added_[kind].clear();
  added_too_many_[kind] = false;
}

const indexed_entry* value_index::first_to_try(unsigned kind) const {
  return root_ != nullptr ? root_->first_to_try[kind] : nullptr;
}

// Descends to the node of the value, changes it and brings the aggregates above it up to date.
template <class Change>
bool value_index::change_node(node* t, double value, const Change& change) {
  if (t == nullptr) return false;
  bool found = true;
  if (value < t->key) {
    found = change_node(t->left, value, change);
  } else if (t->key < value) {
    found = change_node(t->right, value, change);
  } else {
    change(t);
  }
  if (found) update(t);
  return found;
}

void value_index::mark_inert(double value, unsigned kind) {
  change_node(root_, value, [kind](node* t) { t->inert |= static_cast<std::uint8_t>(1u << kind); });
}

void value_index::pass_over(double value, std::int32_t id) {
  const bool found = change_node(root_, value, [id](node* t) {
    same_id_run& run = t->by_id.at(id);
    if (!run.passed_over) ++t->passed_runs;
    run.pass_over_first();
    refresh_bucket(t);
  });
  if (found) passed_over_.push_back({value, id});
}

void value_index::end_search() {
  for (const auto& [value, id] : passed_over_) {
    change_node(root_, value, [id = id](node* t) {
      const auto run = t->by_id.find(id);
      if (run == t->by_id.end() || !run->second.passed_over) return;
      run->second.passed_over = false;
      --t->passed_runs;
      refresh_bucket(t);
    });
  }
  passed_over_.clear();
}

void value_index::unmark_in(node* t, const void* state, classifier_fn classify, unsigned kind) {
  if (t == nullptr || (t->inert_below >> kind & 1) == 0) return;
  switch (classify(state, t->key)) {
    case placement::before:
      unmark_in(t->right, state, classify, kind);
      break;
    case placement::after:
      unmark_in(t->left, state, classify, kind);
      break;
    case placement::inside:
      unmark_in(t->left, state, classify, kind);
      unmark_in(t->right, state, classify, kind);
      t->inert &= static_cast<std::uint8_t>(~(1u << kind));
      break;
  }
  update(t);
}

void value_index::unmark_everywhere(node* t, unsigned kind) {
  if (t == nullptr || (t->inert_below >> kind & 1) == 0) return;
  unmark_everywhere(t->left, kind);
  unmark_everywhere(t->right, kind);
  t->inert &= static_cast<std::uint8_t>(~(1u << kind));
  update(t);
}

void value_index::unmark_all(unsigned kind) {
  unmark_everywhere(root_, kind);
}

void value_index::set_aside(double value, std::uint64_t seq, std::int32_t id) {
  if (std::isnan(value)) return;
  root_ = erase_from(root_, value, seq, id, false);
}

// The run is contiguous in value order, so below the node where it is first met the entries
// inside form a suffix of the left subtree and a prefix of the right one: one path each.
value_index::earliest_two value_index::within(const node* t, const void* state,
                                              classifier_fn classify) {
  if (t == nullptr) return {};
  switch (classify(state, t->key)) {
    case placement::before:
      return within(t->right, state, classify);
    case placement::after:
      return within(t->left, state, classify);
    case placement::inside:
      break;
  }
  return combine(combine(within_suffix(t->left, state, classify), t->bucket),
                 within_prefix(t->right, state, classify));
}

value_index::earliest_two value_index::within_suffix(const node* t, const void* state,
                                                     classifier_fn classify) {
  if (t == nullptr) return {};
  if (classify(state, t->key) == placement::before) {
    return within_suffix(t->right, state, classify);
  }
  return combine(combine(within_suffix(t->left, state, classify), t->bucket), of_subtree(t->right));
}

value_index::earliest_two value_index::within_prefix(const node* t, const void* state,
                                                     classifier_fn classify) {
  if (t == nullptr) return {};
  if (classify(state, t->key) == placement::after) {
    return within_prefix(t->left, state, classify);
  }
  return combine(combine(of_subtree(t->left), t->bucket), within_prefix(t->right, state, classify));
}

const indexed_entry* value_index::pick(const earliest_two& best, bool skip_id,
                                       std::int32_t id) const {
  if (best.first == nullptr || !skip_id || best.first->id != id) return best.first;
  return best.second;
}

const indexed_entry* value_index::earliest_in(const void* state, classifier_fn classify,
                                              bool skip_id, std::int32_t other_than_id) const {
  return pick(within(root_, state, classify), skip_id, other_than_id);
}

}  // namespace molvane

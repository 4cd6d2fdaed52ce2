#ifndef MOLVANE_VALUE_INDEX_H_
#define MOLVANE_VALUE_INDEX_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace molvane {

// An entry of a chemical list as the index knows it: its place in list order, which also finds it
// in the list, and its record number.
struct indexed_entry {
  std::uint32_t seq = 0;
  std::int32_t id = 0;
};

// Where a value stands against a run of values: before it, inside it or after it. Over values in
// increasing order the answers never go back (before..., inside..., after...).
enum class placement { before, inside, after };

// The live entries of a chemical list ordered by electronegativity, for the pair search: it finds
// the earliest entry in list order among those whose values lie in a run of values, skipping one
// record number, in logarithmic time however many entries share a value or a number. Entries
// whose value is NaN are never indexed (they bond with nothing).
//
// Storage is flat: the nodes of a treap keyed by (value, record number) in one vector, linked by
// index, 64 bytes each. A node holds its one entry itself; a node with more (copies sharing a
// number) keeps them, in list order, as a range of a second vector shared by all such nodes.
class value_index {
 public:
  value_index();
  ~value_index();
  value_index(const value_index&) = delete;
  value_index& operator=(const value_index&) = delete;

  // Kinds of search that keep marks of their own (one per bonding pass).
  static constexpr unsigned kKinds = 3;
  // What a query gives when no entry answers it; later in list order than every entry.
  static constexpr std::uint32_t kNoEntry = 0xffffffff;

  // An entry to index at once: its value and the entry.
  struct valued_entry {
    double value;
    indexed_entry entry;
  };
  // Indexes the entries, given in list order, into an empty index in one go.
  void build(const std::vector<valued_entry>& entries);
  // Adds an entry with the given value; its seq must exceed every seq indexed with its value and
  // number.
  void insert(double value, const indexed_entry& entry);
  // Removes the entry with this value, seq and number.
  void erase(double value, const indexed_entry& entry);
  // Removes the entry for a moment; put_back returns it to its place.
  void set_aside(double value, const indexed_entry& entry);
  void put_back(double value, const indexed_entry& entry);

  // The seq of the earliest entry whose value the classifier places inside, and whose id is not
  // other_than_id (when skip_id is set); kNoEntry if none.
  template <class Classifier>
  std::uint32_t earliest(const Classifier& classify, bool skip_id,
                         std::int32_t other_than_id) const;

  // First reactants. A search of a kind marks a value and number inert when none of its entries
  // can bond, and entries it has tried in vain are passed over until it ends; the earliest entry
  // of an unmarked node that has not been passed over is then found at once, however many inert
  // entries come before it. Marks outlive the search and change only when a search finds a node
  // inert or one that may bond: the values added since a kind's search found its marks are kept,
  // and the search asks each of them, while it is indexed, for the earliest entry within its bands
  // that it has not tried, marks ignored; such an entry before first_to_try is a marked one that
  // may bond with the added value, and the search takes its mark back before trying it.

  // The earliest entry the search of the kind may try next, or kNoEntry.
  std::uint32_t first_to_try(unsigned kind) const;
  // The earliest entry the current search has not tried whose value the classifier places
  // inside, marks ignored, or kNoEntry.
  template <class Classifier>
  std::uint32_t earliest_untried(const Classifier& classify) const;
  // Whether the kind has marked a value the classifier places inside.
  template <class Classifier>
  bool any_marked(const Classifier& classify, unsigned kind) const;
  // Has the kind mark values rather than values and numbers, for a search that never bonds equal
  // values, where whether an entry has a partner depends on its value alone: marking an entry
  // marks every entry of its value, and an entry added with a marked value starts marked.
  void mark_by_value(unsigned kind);
  // Marks the value and number (or the value) inert for the kind; the current search tries none
  // of its entries.
  void mark_inert(double value, std::int32_t id, unsigned kind);
  // Takes the kind's mark of the value and number (or the value) back.
  void unmark(double value, std::int32_t id, unsigned kind);
  // Passes over the entry of this value and number that first_to_try gives, until end_search.
  void pass_over(double value, std::int32_t id);
  // Takes back every pass_over, and what mark_inert keeps from the current search.
  void end_search();
  // The values added since the kind's marks were last looked at, unless there were too many to
  // keep (then every mark of the kind must go).
  const std::vector<double>& added(unsigned kind) const { return added_[kind]; }
  bool added_too_many(unsigned kind) const { return added_too_many_[kind]; }
  // Keeps the added values, once each, for which keep(value) holds.
  template <class Keep>
  void keep_added(unsigned kind, const Keep& keep);
  // Clears every mark of the kind, and the values added.
  void unmark_all(unsigned kind);

 private:
  struct node;
  // Where a node with more than one entry keeps them.
  struct run_info;
  // What finds a node: its value and record number.
  struct node_key {
    double value;
    std::int32_t id;
  };
  // One entry of a node's run: its seq, and whether it is in the index (not set aside).
  struct run_entry {
    std::uint32_t seq;
    bool present;
  };
  // The two earliest entries of a set that carry different numbers.
  struct earliest_two {
    std::uint32_t first = kNoEntry;
    std::int32_t first_id = 0;
    std::uint32_t second = kNoEntry;
    std::int32_t second_id = 0;
    friend bool operator==(const earliest_two&, const earliest_two&) = default;
  };
  // What a node keeps of its subtree: the two earliest entries with different numbers; for each
  // kind, the earliest entry its search may try next; the earliest entry the current search has
  // not tried, marks ignored; which kinds have marked a node.
  struct summary {
    earliest_two earliest;
    std::uint32_t first_to_try[kKinds] = {kNoEntry, kNoEntry, kNoEntry};
    std::uint32_t first_untried = kNoEntry;
    std::uint8_t inert_below = 0;
    friend bool operator==(const summary&, const summary&) = default;
  };
  using classifier_fn = placement (*)(const void* state, double value);
  // What a query over a band folds: see the policies in the .cpp file.
  struct earliest_policy;
  struct untried_policy;
  struct marked_policy;

  static earliest_two combine(const earliest_two& a, const earliest_two& b);
  // The node's first entry in the index, and the first one the current search has not passed
  // over; kNoEntry if none.
  std::uint32_t head_of(const node& n) const;
  std::uint32_t untried_of(const node& n) const;
  earliest_two of_run(const node& n) const;
  // Recomputes what the node keeps of its subtree: everything; what first reactants depend on;
  // the one kind's marks and the untried entries. Each returns whether it changed.
  bool update_all(std::uint32_t t);
  bool update_untried(std::uint32_t t);
  bool update_marks(std::uint32_t t, unsigned kind);
  // The node's priority in the treap: drawn from its number and the run's seed.
  std::uint32_t priority(std::uint32_t t) const;
  std::uint32_t new_node(double value, const indexed_entry& entry);
  void free_node(std::uint32_t t);
  // Each sets changed to whether the summary of the subtree it returns changed. insert_into
  // gathers in marks the by-value marks of the nodes of the value it passes, and gives them to a
  // node it makes.
  std::uint32_t insert_into(std::uint32_t t, double value, const indexed_entry& entry,
                            std::uint8_t& marks, bool& changed);
  std::uint32_t remove_from(std::uint32_t t, double value, const indexed_entry& entry,
                            bool may_compact, bool& changed);
  std::uint32_t join(std::uint32_t left, std::uint32_t right);
  // Brings every summary of the subtree up to date, children first.
  void update_subtree(std::uint32_t t);
  // Adds the seq to the node's entries, or brings a set-aside one back; takes it out of them;
  // passes over the first one not passed over; takes every pass back.
  void add_to_run(std::uint32_t t, std::uint32_t seq);
  void remove_from_run(node& n, std::uint32_t seq, bool may_compact);
  void pass_over_run(node& n);
  void end_passes(node& n);
  // Moves the node's single entry into a run of the shared vector.
  void share_run(node& n);
  // Brings the run's copies of its head and first untried entry up to date.
  void refresh_run(run_info& run) const;
  // Moves the run to the end of the shared vector with room for twice its entries.
  void grow_run(run_info& run);
  // Packs the shared vector once most of it is room left behind by moved runs.
  void pack_runs();
  // Descends to the node of the value and number, changes it and brings the nodes above it up to
  // date with the update given, as far as a summary changes; returns whether it found the node.
  template <class Change, class Update>
  bool change_node(double value, std::int32_t id, const Change& change, const Update& update);
  template <class Change, class Update>
  bool change_below(std::uint32_t t, double value, std::int32_t id, const Change& change,
                    const Update& update, bool& changed);
  // Changes every node of the value and brings the summaries above them up to date for the kind.
  template <class Change>
  void change_value(std::uint32_t t, double value, unsigned kind, const Change& change);
  void unmark_everywhere(std::uint32_t t, unsigned kind);
  // Keeps the value for each kind with marks, but those whose marks its node has by value.
  void note_added(double value, std::uint8_t marked_by_value);
  template <class Policy>
  typename Policy::result fold(const Policy& policy, const void* state,
                               classifier_fn classify) const;
  template <class Policy>
  typename Policy::result fold_side(const Policy& policy, std::uint32_t t, bool suffix,
                                    const void* state, classifier_fn classify) const;
  std::uint32_t earliest_in(const void* state, classifier_fn classify, bool skip_id,
                            std::int32_t other_than_id) const;
  std::uint32_t earliest_untried_in(const void* state, classifier_fn classify) const;
  bool any_marked_in(const void* state, classifier_fn classify, unsigned kind) const;

  std::vector<node> nodes_;
  std::uint32_t free_nodes_;
  std::uint32_t root_;
  std::size_t node_count_ = 0;
  // The runs of nodes with more than one entry, and the numbers of unused ones.
  std::vector<run_info> run_infos_;
  std::vector<std::uint32_t> free_run_infos_;
  // Every run's entries, each a range of this vector; room_left_ counts the entries of ranges that
  // runs have moved away from.
  std::vector<run_entry> runs_;
  std::size_t room_left_ = 0;
  // Keys the nodes' priorities: random for each run, so no order of values is known to make the
  // tree deep. The depth, and with it every recursion here, stays logarithmic.
  std::uint64_t priority_seed_;
  // The kinds that mark values (bit k for kind k).
  std::uint8_t by_value_kinds_ = 0;
  std::vector<double> added_[kKinds];
  bool added_too_many_[kKinds] = {};
  // The nodes the current search passed over or found inert, for end_search.
  std::vector<node_key> touched_;
};

namespace detail {

template <class Classifier>
placement classify_with(const void* state, double value) {
  return (*static_cast<const Classifier*>(state))(value);
}

}  // namespace detail

template <class Classifier>
std::uint32_t value_index::earliest(const Classifier& classify, bool skip_id,
                                    std::int32_t other_than_id) const {
  return earliest_in(&classify, detail::classify_with<Classifier>, skip_id, other_than_id);
}

template <class Classifier>
std::uint32_t value_index::earliest_untried(const Classifier& classify) const {
  return earliest_untried_in(&classify, detail::classify_with<Classifier>);
}

template <class Classifier>
bool value_index::any_marked(const Classifier& classify, unsigned kind) const {
  return any_marked_in(&classify, detail::classify_with<Classifier>, kind);
}

template <class Keep>
void value_index::keep_added(unsigned kind, const Keep& keep) {
  std::vector<double>& values = added_[kind];
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  std::erase_if(values, [&](double value) { return !keep(value); });
}

}  // namespace molvane

#endif  // MOLVANE_VALUE_INDEX_H_

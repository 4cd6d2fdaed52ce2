#ifndef MOLVANE_VALUE_INDEX_H_
#define MOLVANE_VALUE_INDEX_H_

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace molvane {

// An entry of a chemical list as the index knows it: its place in list order, which also finds it
// in the list, and its record number.
struct indexed_entry {
  std::uint64_t seq = 0;
  std::int32_t id = 0;
  // False while the entry is out of the index (removed, or set aside for a moment).
  bool present = true;
};

// Where a value stands against a run of values: before it, inside it or after it. Over values in
// increasing order the answers never go back (before..., inside..., after...).
enum class placement { before, inside, after };

// The live entries of a chemical list ordered by electronegativity, for the pair search: it finds
// the earliest entry in list order among those whose values lie in a run of values, skipping one
// record number, in logarithmic time however many entries share a value or a number. Entries
// whose value is NaN are never indexed (they bond with nothing).
class value_index {
 public:
  value_index();
  ~value_index();
  value_index(const value_index&) = delete;
  value_index& operator=(const value_index&) = delete;

  // Kinds of search that keep marks of their own (one per bonding pass).
  static constexpr unsigned kKinds = 3;

  // Adds an entry with the given value; its seq must exceed every seq indexed with that value.
  void insert(double value, const indexed_entry& entry);
  // Removes the entry with this value and seq.
  void erase(double value, std::uint64_t seq, std::int32_t id);
  // Removes the entry for a moment; put_back returns it to its place.
  void set_aside(double value, std::uint64_t seq, std::int32_t id);
  void put_back(double value, const indexed_entry& entry);

  // The earliest entry whose value the classifier places inside, and whose id is not
  // other_than_id (when skip_id is set); null if none.
  template <class Classifier>
  const indexed_entry* earliest(const Classifier& classify, bool skip_id,
                                std::int32_t other_than_id) const;

  // First reactants. A search of a kind marks a value inert when none of its entries can bond,
  // and entries it has tried in vain are passed over until it ends; the earliest entry of an
  // unmarked value that has not been passed over is then found at once, however many inert
  // entries come before it. Marks outlive the search: new entries may make a marked value bond
  // again, so the values added since are handed to the next search of the kind to clear marks
  // near them.

  // The earliest entry the search of the kind may try next, or null.
  const indexed_entry* first_to_try(unsigned kind) const;
  // Marks the value inert for the kind.
  void mark_inert(double value, unsigned kind);
  // Passes over the entry first_to_try gives, until end_search.
  void pass_over(double value, std::int32_t id);
  // Takes back every pass_over.
  void end_search();
  // The values added since the last forget_added of the kind, unless there were too many to keep
  // (then every mark of the kind must go).
  const std::vector<double>& added(unsigned kind) const { return added_[kind]; }
  bool added_too_many(unsigned kind) const { return added_too_many_[kind]; }
  void forget_added(unsigned kind);
  // Clears the kind's marks of the values the classifier places inside, or all of them.
  template <class Classifier>
  void unmark(const Classifier& classify, unsigned kind);
  void unmark_all(unsigned kind);

 private:
  struct node;
  // The two earliest entries of a set that carry different ids.
  struct earliest_two {
    const indexed_entry* first = nullptr;
    const indexed_entry* second = nullptr;
  };
  using classifier_fn = placement (*)(const void* state, double value);

  static earliest_two combine(const earliest_two& a, const earliest_two& b);
  static earliest_two of_subtree(const node* t);
  static earliest_two of_bucket(const node* t);
  // Recomputes what the node keeps of its bucket, after the bucket changed.
  static void refresh_bucket(node* t);
  static void update(node* t);
  static node* insert_into(node* t, double value, const indexed_entry& entry,
                           std::uint64_t& priorities);
  static node* erase_from(node* t, double value, std::uint64_t seq, std::int32_t id,
                          bool may_compact);
  static node* join(node* left, node* right);
  static void destroy(node* t);
  static earliest_two within(const node* t, const void* state, classifier_fn classify);
  static earliest_two within_suffix(const node* t, const void* state, classifier_fn classify);
  static earliest_two within_prefix(const node* t, const void* state, classifier_fn classify);
  static const indexed_entry* first_of_bucket(const node* t);
  template <class Change>
  static bool change_node(node* t, double value, const Change& change);
  static void unmark_in(node* t, const void* state, classifier_fn classify, unsigned kind);
  static void unmark_everywhere(node* t, unsigned kind);
  void note_added(double value);
  const indexed_entry* pick(const earliest_two& best, bool skip_id, std::int32_t id) const;
  const indexed_entry* earliest_in(const void* state, classifier_fn classify, bool skip_id,
                                   std::int32_t other_than_id) const;

  node* root_ = nullptr;
  // Draws the nodes' priorities: random for each run, so no order of values is known to make the
  // tree deep. The depth, and with it every recursion here, stays logarithmic.
  std::uint64_t priorities_;
  // Entries indexed, set-aside ones included.
  std::size_t entries_ = 0;
  std::vector<double> added_[kKinds];
  bool added_too_many_[kKinds] = {};
  // The runs passed over (value, id), for end_search.
  std::vector<std::pair<double, std::int32_t>> passed_over_;
};

template <class Classifier>
const indexed_entry* value_index::earliest(const Classifier& classify, bool skip_id,
                                           std::int32_t other_than_id) const {
  const classifier_fn call = [](const void* state, double value) {
    return (*static_cast<const Classifier*>(state))(value);
  };
  return earliest_in(&classify, call, skip_id, other_than_id);
}

template <class Classifier>
void value_index::unmark(const Classifier& classify, unsigned kind) {
  const classifier_fn call = [](const void* state, double value) {
    return (*static_cast<const Classifier*>(state))(value);
  };
  unmark_in(root_, &classify, call, kind);
}

}  // namespace molvane

#endif  // MOLVANE_VALUE_INDEX_H_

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

  // Adds an entry with the given value; its seq must exceed every seq indexed with that value.
  void insert(double value, const indexed_entry& entry);
  // Removes the entry with this value and seq.
  void erase(double value, std::uint64_t seq, std::int32_t id);
  // Removes the entry for a moment: inserting it again puts it back in its place at once.
  void set_aside(double value, std::uint64_t seq, std::int32_t id);

  // The earliest entry whose value the classifier places inside, and whose id is not
  // other_than_id (when skip_id is set); null if none.
  template <class Classifier>
  const indexed_entry* earliest(const Classifier& classify, bool skip_id,
                                std::int32_t other_than_id) const;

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
  const indexed_entry* pick(const earliest_two& best, bool skip_id, std::int32_t id) const;
  const indexed_entry* earliest_in(const void* state, classifier_fn classify, bool skip_id,
                                   std::int32_t other_than_id) const;

  node* root_ = nullptr;
  // Draws the nodes' priorities: random for each run, so no order of values is known to make the
  // tree deep. The depth, and with it every recursion here, stays logarithmic.
  std::uint64_t priorities_;
};

template <class Classifier>
const indexed_entry* value_index::earliest(const Classifier& classify, bool skip_id,
                                           std::int32_t other_than_id) const {
  const classifier_fn call = [](const void* state, double value) {
    return (*static_cast<const Classifier*>(state))(value);
  };
  return earliest_in(&classify, call, skip_id, other_than_id);
}

}  // namespace molvane

#endif  // MOLVANE_VALUE_INDEX_H_

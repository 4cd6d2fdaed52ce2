/*
 * Passes each notice of a run, and each word read, on to the registered front-end parts by looping
 * over a vector of borrowed pointers. Parts are registered first, then combined() picks what the
 * run is handed. Nothing here deletes the pointers, so a part has to outlive the run that notifies
 * it.
 */
#include "session_observers.h"

namespace molvane {

void session_observers::add(session_observer* observer) {
  if (observer != nullptr) observers_.push_back(observer);
}

// Call it after the last add(): with one observer it returns that observer itself, so one added
// later would get no notice through the pointer already handed out.
session_observer* session_observers::combined() {
  if (observers_.empty()) return nullptr;
  return observers_.size() == 1 ? observers_.front() : this;
}

formation_detail session_observers::formation_detail_wanted() const {
  // The observers all receive the same formation, so one request for full detail decides for the
  // rest; with none registered the answer is product_name.
  for (const session_observer* observer : observers_) {
    if (observer->formation_detail_wanted() == formation_detail::full)
      return formation_detail::full;
  }
  return formation_detail::product_name;
}

void session_observers::session_started(const Molvane::chemical_list& chemicals,
                                        const Molvane::element_map& elements) {
  for (session_observer* observer : observers_) observer->session_started(chemicals, elements);
}

void session_observers::command_done(const Molvane::chemical_list& chemicals) {
  for (session_observer* observer : observers_) observer->command_done(chemicals);
}

void session_observers::reaction_started(const std::string& target) {
  for (session_observer* observer : observers_) observer->reaction_started(target);
}

void session_observers::reaction_list_built(const Molvane::chemical_list& working) {
  for (session_observer* observer : observers_) observer->reaction_list_built(working);
}

void session_observers::formed(const formation& step) {
  for (session_observer* observer : observers_) observer->formed(step);
}

void session_observers::reaction_ended(const reaction_outcome& outcome) {
  for (session_observer* observer : observers_) observer->reaction_ended(outcome);
}

void word_watchers::add(word_watcher* watcher) {
  if (watcher != nullptr) watchers_.push_back(watcher);
}

word_watcher* word_watchers::combined() {
  if (watchers_.empty()) return nullptr;
  return watchers_.size() == 1 ? watchers_.front() : this;
}

void word_watchers::word_read(word_kind kind, const std::string& word) {
  for (word_watcher* watcher : watchers_) watcher->word_read(kind, word);
}

}  // namespace molvane

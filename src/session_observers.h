#ifndef MOLVANE_SESSION_OBSERVERS_H_
#define MOLVANE_SESSION_OBSERVERS_H_

#include <string>
#include <vector>

#include "console.h"
#include "simulator.h"

namespace molvane {

// Tells several front-end parts (a line editor, its hints, an explainer, a page's panel) every
// notice, in the order they were added, so that none of them needs to know of the others.
class session_observers : public session_observer {
 public:
  // Adds an observer; null is passed over.
  void add(session_observer* observer);
  // The observer to hand the run: none (sparing the core its notices), the only one, or this.
  session_observer* combined();

  // Everything, if one of them needs it.
  formation_detail formation_detail_wanted() const override;
  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override;
  void command_done(const Molvane::chemical_list& chemicals) override;
  void reaction_started(const std::string& target) override;
  void reaction_list_built(const Molvane::chemical_list& working) override;
  void formed(const formation& step) override;
  void reaction_ended(const reaction_outcome& outcome) override;

 private:
  std::vector<session_observer*> observers_;
};

// Tells several front-end parts every word read, in the order they were added.
class word_watchers : public word_watcher {
 public:
  // Adds a watcher; null is passed over.
  void add(word_watcher* watcher);
  // The watcher to hand the run: none, the only one, or this.
  word_watcher* combined();

  void word_read(word_kind kind, const std::string& word) override;

 private:
  std::vector<word_watcher*> watchers_;
};

}  // namespace molvane

#endif  // MOLVANE_SESSION_OBSERVERS_H_

// What a front end keeps of the reaction under way, to tell of it during and after it.
#ifndef MOLVANE_GUIDE_REACTION_STORY_H_
#define MOLVANE_GUIDE_REACTION_STORY_H_

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "console.h"
#include "explanation.h"
#include "simulator.h"

namespace molvane {

// A reaction's outcome in words; a part with nothing to say is empty.
struct outcome_texts {
  // The target reached after so many formations, listed already, or missed.
  std::string outcome;
  // A missed target the list writes otherwise: when that form formed, and the command to type.
  std::string stored_target;
  // That command alone ("react ClNa Na Cl end"), or empty.
  std::string fix;
  // A missed target: the chemicals the list holds again.
  std::string back;
  // The chemicals the list dropped, or that it dropped none.
  std::string dropped;
};

class reaction_story {
 public:
  // Keeps a react's names: which the main list did not hold, and the command written again.
  void word_read(word_kind kind, const std::string& word, const Molvane::chemical_list& main);
  // A reaction towards target starts, its words read.
  void started(const std::string& target);
  // Keeps the first chemicals named, which the list holds again if the target is missed.
  void list_built(const Molvane::chemical_list& working);
  // Counts a formation; returns its number, from 1.
  long long formed(const formation& step);
  // Keeps whether the target was reached and the first chemicals the list dropped.
  void ended(const reaction_outcome& outcome);
  // Whether the formation formed the target as written.
  bool forms_target(const formation& step) const { return step.product.name == target_; }

  const std::string& target() const { return target_; }
  // The target as the list writes it when that differs from the target as written; else empty.
  const std::string& stored_target() const { return stored_target_; }
  long long formations() const { return formations_; }
  // The formation that first formed the list's form of a target written otherwise; 0 if none.
  long long stored_target_formed_at() const { return stored_target_formed_at_; }
  // The first chemicals the reaction dropped, and how many it dropped in all.
  const std::vector<std::string>& first_dropped() const { return first_dropped_; }
  std::size_t dropped_count() const { return dropped_count_; }
  // The outcome of the reaction that ended, in words.
  outcome_texts told() const;

 private:
  std::string target_;
  std::string stored_target_;
  long long formations_ = 0;
  long long stored_target_formed_at_ = 0;
  bool reached_ = false;
  std::vector<named_entry> first_named_;
  std::size_t records_ = 0;
  std::vector<std::string> first_dropped_;
  std::size_t dropped_count_ = 0;
  // The react's names the main list did not hold, each once.
  absent_names absent_;
  std::unordered_set<std::string> absent_seen_;
  // The names the main list held, as typed, while they fit in a command a learner can read.
  std::string found_names_;
  bool found_names_cut_ = false;
};

}  // namespace molvane

#endif  // MOLVANE_GUIDE_REACTION_STORY_H_

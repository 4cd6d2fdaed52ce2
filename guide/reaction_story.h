// What a front end keeps of the reaction under way, to tell of it during and after it.
#ifndef MOLVANE_GUIDE_REACTION_STORY_H_
#define MOLVANE_GUIDE_REACTION_STORY_H_

#include <cstddef>
#include <string>
#include <vector>

#include "explanation.h"
#include "simulator.h"

namespace molvane {

// A reaction's outcome in words; a part with nothing to say is empty.
struct outcome_texts {
  // The target reached after so many formations, listed already, or missed.
  std::string outcome;
  // A missed target not written as stored: the formation that formed its stored form.
  std::string stored_target;
  // A missed target: the chemicals the list holds again.
  std::string back;
  // The chemicals the list dropped, or that it dropped none.
  std::string dropped;
};

class reaction_story {
 public:
  // A reaction towards target starts.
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
  // The target's stored form when it differs from the target as written; empty otherwise.
  const std::string& stored_target() const { return stored_target_; }
  long long formations() const { return formations_; }
  // The formation that first formed the stored form of a target not written as stored; 0 if none.
  long long stored_target_formed_at() const { return stored_target_formed_at_; }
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
};

}  // namespace molvane

#endif  // MOLVANE_GUIDE_REACTION_STORY_H_

// What a front end keeps of the reaction under way, to tell of it during and after it.
#ifndef MOLVANE_GUIDE_REACTION_STORY_H_
#define MOLVANE_GUIDE_REACTION_STORY_H_

#include <string>

#include "simulator.h"

namespace molvane {

class reaction_story {
 public:
  // A reaction towards target starts.
  void started(const std::string& target);
  // Counts a formation; returns its number, from 1.
  long long formed(const formation& step);
  // Whether the formation formed the target as written.
  bool forms_target(const formation& step) const { return step.product.name == target_; }

  const std::string& target() const { return target_; }
  // The target's stored form when it differs from the target as written; empty otherwise.
  const std::string& stored_target() const { return stored_target_; }
  long long formations() const { return formations_; }
  // The formation that first formed the stored form of a target not written as stored; 0 if none.
  long long stored_target_formed_at() const { return stored_target_formed_at_; }

 private:
  std::string target_;
  std::string stored_target_;
  long long formations_ = 0;
  long long stored_target_formed_at_ = 0;
};

}  // namespace molvane

#endif  // MOLVANE_GUIDE_REACTION_STORY_H_

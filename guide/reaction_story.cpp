#include "reaction_story.h"

#include "formula.h"

namespace molvane {

void reaction_story::started(const std::string& target) {
  target_ = target;
  stored_target_ = canonical_formula(target);
  if (stored_target_ == target_) stored_target_.clear();
  formations_ = 0;
  stored_target_formed_at_ = 0;
}

long long reaction_story::formed(const formation& step) {
  ++formations_;
  if (stored_target_formed_at_ == 0 && !stored_target_.empty() &&
      step.product.name == stored_target_) {
    stored_target_formed_at_ = formations_;
  }
  return formations_;
}

}  // namespace molvane

#include "explainer.h"

#include <new>

#include "chemicals.h"
#include "console.h"

namespace molvane {

namespace {

// Entries of the reaction's list, from the front, among which the named ones are looked for, as
// far as the page's report goes.
constexpr std::size_t kNamedLookedAt = 200;

}  // namespace

void explainer::command_done(const Molvane::chemical_list& /*chemicals*/) {
  if (!outcome_due_) return;
  outcome_due_ = false;
  try {
    for (const std::string& line : outcome_lines()) err_line(line);
  } catch (const std::bad_alloc&) {
    // Left out; the session goes on.
  }
}

void explainer::reaction_started(const std::string& target) {
  outcome_due_ = false;
  first_named_.clear();
  records_ = 0;
  first_dropped_.clear();
  dropped_count_ = 0;
  try {
    story_.started(target);
  } catch (const std::bad_alloc&) {
    story_ = reaction_story{};
  }
}

void explainer::reaction_list_built(const Molvane::chemical_list& working) {
  records_ = working.size();
  try {
    std::size_t looked_at = 0;
    for (auto p = working.front();
         p != nullptr && looked_at < kNamedLookedAt && first_named_.size() < kOutcomeNamesShown;
         p = working.next(p), ++looked_at) {
      const chemical_view entry = working.at(p);
      if (!entry.name.empty()) first_named_.push_back({entry.name, entry.count});
    }
  } catch (const std::bad_alloc&) {
    first_named_.clear();
  }
}

void explainer::formed(const formation& step) {
  const long long n = story_.formed(step);
  try {
    err_line(formation_item(n, step, story_.forms_target(step)));
  } catch (const std::bad_alloc&) {
    // Left out; the reaction goes on.
  }
}

void explainer::reaction_ended(const reaction_outcome& outcome) {
  outcome_due_ = true;
  reached_ = outcome.reached;
  dropped_count_ = outcome.dropped.size();
  try {
    for (std::size_t i = 0; i < outcome.dropped.size() && i < kOutcomeNamesShown; ++i) {
      first_dropped_.emplace_back(outcome.dropped[i]);
    }
  } catch (const std::bad_alloc&) {
    first_dropped_.clear();
  }
}

std::vector<std::string> explainer::outcome_lines() const {
  std::vector<std::string> lines;
  lines.push_back(outcome_text(story_.target(), reached_, story_.formations()));
  if (!reached_) {
    if (story_.stored_target_formed_at() > 0) {
      lines.push_back(stored_target_text(story_.target(), story_.stored_target(),
                                         story_.stored_target_formed_at()));
    }
    lines.push_back(back_text(first_named_, records_));
  }
  lines.push_back(dropped_text(first_dropped_, dropped_count_));
  return lines;
}

}  // namespace molvane

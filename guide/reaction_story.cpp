/*
 * Gathers facts while a react command is read and run, then puts its outcome in words. word_read
 * collects the names first, so started resets only the reaction's own fields and leaves those
 * names alone. list_built, formed and ended then fill the fields in, and told reads them all.
 */
#include "reaction_story.h"

#include <new>

#include "chemicals.h"
#include "model_words.h"

namespace molvane {

namespace {

// Entries of the reaction's list, from the front, among which the named ones are looked for.
constexpr std::size_t kNamedLookedAt = 200;
// The longest react command the outcome writes out for the learner to type.
constexpr std::size_t kFixBytes = 200;

}  // namespace

// Memory running out here costs the outcome its names, not the session.
void reaction_story::word_read(word_kind kind, const std::string& word,
                               const Molvane::chemical_list& main) {
  if (kind == word_kind::command) {
    absent_ = absent_names{};
    absent_seen_.clear();
    found_names_.clear();
    found_names_cut_ = false;
    return;
  }
  if (kind != word_kind::react_name || word == "end") return;
  try {
    if (main.find(word) != nullptr) {
      // The 1 is the space before each name: 195 bytes held plus "NaCl" make 200 and fit. Once
      // set, the flag lasts until the next command word, so no shorter name is added after a gap.
      if (found_names_.size() + word.size() + 1 > kFixBytes) found_names_cut_ = true;
      if (!found_names_cut_) found_names_ += " " + word;
    } else if (absent_seen_.insert(word).second) {
      if (absent_.first.size() < kOutcomeNamesShown) absent_.first.push_back(word);
      ++absent_.count;
    }
  } catch (const std::bad_alloc&) {
    // The flag keeps told from offering a command that lacks a name.
    absent_.first.clear();
    found_names_cut_ = true;
  }
}

void reaction_story::started(const std::string& target) {
  target_ = target;
  stored_target_ = list_form(target);
  // Empty means both forms agree, which formed and told test for.
  if (stored_target_ == target_) stored_target_.clear();
  formations_ = 0;
  stored_target_formed_at_ = 0;
  reached_ = false;
  first_named_.clear();
  records_ = 0;
  first_dropped_.clear();
  dropped_count_ = 0;
}

// Memory running out here costs the outcome its names, not the session.
void reaction_story::list_built(const Molvane::chemical_list& working) {
  records_ = working.size();
  try {
    std::size_t looked_at = 0;
    // Unnamed entries count towards the limit too, so a long list with few names ends the walk
    // early.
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

long long reaction_story::formed(const formation& step) {
  ++formations_;
  // Zero stands for not formed yet, so the first match sticks: formed at 3 and again at 7, it
  // stays 3.
  if (stored_target_formed_at_ == 0 && !stored_target_.empty() &&
      step.product.name == stored_target_) {
    stored_target_formed_at_ = formations_;
  }
  return formations_;
}

void reaction_story::ended(const reaction_outcome& outcome) {
  reached_ = outcome.reached;
  dropped_count_ = outcome.dropped.size();
  try {
    // Appends to a list that started has emptied; the count above covers the names left out here.
    for (std::size_t i = 0; i < outcome.dropped.size() && i < kOutcomeNamesShown; ++i) {
      first_dropped_.emplace_back(outcome.dropped[i]);
    }
  } catch (const std::bad_alloc&) {
    first_dropped_.clear();
  }
}

outcome_texts reaction_story::told() const {
  outcome_texts texts;
  texts.outcome = outcome_text(target_, reached_, formations_);
  if (!reached_) {
    if (stored_target_formed_at_ > 0) {
      // Each found name carries its leading space, so " Na Cl" after ClNa gives "react ClNa Na Cl
      // end".
      if (!found_names_cut_ && !found_names_.empty()) {
        texts.fix = "react " + stored_target_ + found_names_ + " end";
      }
      texts.stored_target =
          stored_target_text(target_, stored_target_, stored_target_formed_at_, texts.fix);
    }
    texts.back = back_text(first_named_, records_, absent_);
  }
  texts.dropped = dropped_text(first_dropped_, dropped_count_);
  return texts;
}

}  // namespace molvane

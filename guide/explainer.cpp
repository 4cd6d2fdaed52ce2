/*
 * Feeds each session event to the story and writes what it tells to standard error. Formation
 * lines go out while the reaction runs; the outcome waits, behind a flag set when the reaction
 * ends, until command_done.
 */
#include "explainer.h"

#include <new>

#include "console.h"

namespace molvane {

void explainer::session_started(const Molvane::chemical_list& chemicals,
                                const Molvane::element_map& elements) {
  chemicals_ = &chemicals;
  elements_ = &elements;
}

void explainer::word_read(word_kind kind, const std::string& word) {
  if (chemicals_ != nullptr) story_.word_read(kind, word, *chemicals_);
}

void explainer::command_done(const Molvane::chemical_list& /*chemicals*/) {
  if (!outcome_due_) return;
  // Lowered before writing, so a failure part way does not bring the outcome back after the next
  // command.
  outcome_due_ = false;
  try {
    const outcome_texts told = story_.told();
    for (const std::string* line :
         {&told.outcome, &told.stored_target, &told.back, &told.dropped}) {
      if (!line->empty()) err_line(*line);
    }
  } catch (const std::bad_alloc&) {
    // Left out; the session goes on.
  }
}

void explainer::reaction_started(const std::string& target) {
  outcome_due_ = false;
  try {
    story_.started(target);
  } catch (const std::bad_alloc&) {
    // A fresh story keeps the previous reaction's facts out of this one.
    story_ = reaction_story{};
  }
}

void explainer::reaction_list_built(const Molvane::chemical_list& working) {
  story_.list_built(working);
}

void explainer::formed(const formation& step) {
  // Counted before the line is built, so a line left out still uses up its number.
  const long long n = story_.formed(step);
  try {
    if (elements_ != nullptr) {
      item_.clear();
      append_formation_item(item_, n, step, story_.forms_target(step), *elements_);
      err_line(item_);
    }
  } catch (const std::bad_alloc&) {
    // Left out; the reaction goes on.
  }
}

void explainer::reaction_ended(const reaction_outcome& outcome) {
  outcome_due_ = true;
  story_.ended(outcome);
}

}  // namespace molvane

/*
 * Gathers what one command read and what its reaction did, then turns that into hints when the
 * command ends. Word and reaction events arrive first and fill the stored facts, with the story
 * numbering the formations. command_done passes those facts to the rules, sends each hint to the
 * sink and clears the facts for the next command. Memory running out while gathering marks the
 * command lost, and its later events are ignored.
 */
#include "command_guide.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "model_words.h"

namespace molvane {

namespace {

bool is_name(word_kind kind) {
  return kind == word_kind::removed_name || kind == word_kind::react_target ||
         kind == word_kind::react_name;
}

}  // namespace

command_guide::command_guide(hint_sink show, bool outcome_explained, bool mention_explain)
    : show_(std::move(show)),
      outcome_explained_(outcome_explained),
      mention_explain_(mention_explain) {}

void command_guide::session_started(const Molvane::chemical_list& chemicals,
                                    const Molvane::element_map& elements) {
  chemicals_ = &chemicals;
  try {
    rules_ = std::make_unique<hint_rules>(elements);
  } catch (const std::bad_alloc&) {
    // With no rules, command_done shows nothing but still forgets each command.
    rules_.reset();
  }
}

void command_guide::command_done(const Molvane::chemical_list& chemicals) {
  if (rules_ != nullptr && !lost_) {
    try {
      for (const std::string& hint :
           rules_->after_command(words_, reaction_, chemicals, previous_command_)) {
        const hint_line line = unmarked_hint(hint);
        show_(line.text, line.command);
      }
      if (mention_explain_ && reaction_.reacted) {
        // Cleared before the hint is built, so it is tried at most once in the guide's life.
        mention_explain_ = false;
        show_(explain_hint(), "");
      }
    } catch (const std::bad_alloc&) {
      // Left unsaid; the session goes on.
    }
  }
  // Done for a lost command too, so that the next one is not judged against an older word.
  previous_command_ = words_.empty() ? "" : words_.front().word;
  forget_command();
}

void command_guide::reaction_started(const std::string& target) {
  if (lost_ || chemicals_ == nullptr) return;
  try {
    story_.started(target);
    reaction_.reacted = true;
    const std::string_view common = common_formula(target);
    common_target_ = common.empty() ? "" : list_form(std::string(common));
  } catch (const std::bad_alloc&) {
    lost_ = true;
  }
}

void command_guide::formed(const formation& step) {
  if (lost_) return;
  const long long n = story_.formed(step);
  // 0 means not formed yet, so later formations of the same product leave the first number in
  // place.
  if (reaction_.common_target_formed_at == 0 && !common_target_.empty() &&
      step.product.name == common_target_) {
    reaction_.common_target_formed_at = n;
  }
}

void command_guide::reaction_ended(const reaction_outcome& outcome) {
  if (lost_ || !reaction_.reacted) return;
  reaction_.reached = outcome.reached;
  // The explainer's outcome says when the list's form of the target formed.
  if (!outcome_explained_) reaction_.stored_target_formed_at = story_.stored_target_formed_at();
  try {
    story_.ended(outcome);
    const std::vector<std::string>& dropped = story_.first_dropped();
    reaction_.dropped.assign(dropped.begin(),
                             dropped.begin() + std::min(dropped.size(), kDroppedNamed));
    reaction_.dropped_count = story_.dropped_count();
  } catch (const std::bad_alloc&) {
    lost_ = true;
  }
}

void command_guide::word_read(word_kind kind, const std::string& word) {
  if (lost_) return;
  try {
    if (chemicals_ != nullptr) story_.word_read(kind, word, *chemicals_);
    typed_word typed;
    typed.kind = kind;
    typed.word = word;
    if (is_name(kind) && chemicals_ != nullptr) {
      typed.listed = chemicals_->find(word) != nullptr;
      if (!typed.listed) {
        // The list's form is kept only where it differs from the word; empty means the name was
        // already typed that way.
        typed.stored = list_form(word);
        if (typed.stored == word) typed.stored.clear();
        typed.stored_listed = !typed.stored.empty() && chemicals_->find(typed.stored) != nullptr;
      }
    } else if (kind == word_kind::formula && chemicals_ != nullptr) {
      // A formula is looked up by its list form, so the lookup has to come before stored is
      // cleared for an unchanged word.
      typed.stored = list_form(word);
      typed.listed = chemicals_->find(typed.stored) != nullptr;
      if (typed.stored == word) typed.stored.clear();
    }
    words_.push_back(std::move(typed));
  } catch (const std::bad_alloc&) {
    lost_ = true;
  }
}

void command_guide::forget_command() {
  // Swapping with an empty vector gives the storage back, which clear() would keep.
  std::vector<typed_word>().swap(words_);
  reaction_ = reaction_facts{};
  common_target_.clear();
  lost_ = false;
}

}  // namespace molvane

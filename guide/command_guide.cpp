#include "command_guide.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "formula.h"

namespace molvane {

namespace {

bool is_name(word_kind kind) {
  return kind == word_kind::removed_name || kind == word_kind::react_target ||
         kind == word_kind::react_name;
}

// The names show lists, sorted.
std::vector<std::string> listed_names(const Molvane::chemical_list& chemicals) {
  std::vector<std::string> names;
  for (auto p = chemicals.front_live(); p != nullptr; p = chemicals.next_live(p)) {
    const chemical_view entry = chemicals.at(p);
    if (Molvane::chemical_list::is_listed(entry.count)) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

command_guide::command_guide(hint_sink show, bool outcome_explained)
    : show_(std::move(show)), outcome_explained_(outcome_explained) {}

void command_guide::session_started(const Molvane::chemical_list& chemicals,
                                    const Molvane::element_map& elements) {
  chemicals_ = &chemicals;
  try {
    rules_ = std::make_unique<hint_rules>(elements);
  } catch (const std::bad_alloc&) {
    rules_.reset();
  }
}

void command_guide::command_done(const Molvane::chemical_list& chemicals) {
  if (rules_ != nullptr && !lost_) {
    try {
      for (const std::string& hint : rules_->after_command(words_, reaction_, chemicals)) {
        show_(hint);
      }
    } catch (const std::bad_alloc&) {
      // Left unsaid; the session goes on.
    }
  }
  forget_command();
}

void command_guide::reaction_started(const std::string& target) {
  if (lost_ || chemicals_ == nullptr) return;
  try {
    story_.started(target);
    reaction_.reacted = true;
    listed_before_reaction_ = listed_names(*chemicals_);
  } catch (const std::bad_alloc&) {
    lost_ = true;
  }
}

void command_guide::formed(const formation& step) {
  if (!lost_) story_.formed(step);
}

void command_guide::reaction_ended(const reaction_outcome& outcome) {
  if (lost_ || !reaction_.reacted) return;
  reaction_.reached = outcome.reached;
  // The explainer's outcome says when the stored form of the target formed.
  if (!outcome_explained_) reaction_.stored_target_formed_at = story_.stored_target_formed_at();
  try {
    // Every form in which the command named a chemical, as written and as stored.
    std::unordered_set<std::string_view> named;
    for (const typed_word& typed : words_) {
      if (!is_name(typed.kind)) continue;
      named.insert(typed.word);
      if (!typed.stored.empty()) named.insert(typed.stored);
    }
    std::unordered_set<std::string_view> told;
    for (const std::string_view name : outcome.dropped) {
      if (named.contains(name) || !told.insert(name).second ||
          !std::binary_search(listed_before_reaction_.begin(), listed_before_reaction_.end(),
                              name)) {
        continue;
      }
      if (reaction_.dropped.size() < kDroppedNamed) reaction_.dropped.emplace_back(name);
      ++reaction_.dropped_count;
    }
  } catch (const std::bad_alloc&) {
    lost_ = true;
  }
  std::vector<std::string>().swap(listed_before_reaction_);
}

void command_guide::word_read(word_kind kind, const std::string& word) {
  if (lost_) return;
  try {
    typed_word typed;
    typed.kind = kind;
    typed.word = word;
    if (is_name(kind) && chemicals_ != nullptr) {
      typed.listed = chemicals_->find(word) != nullptr;
      if (!typed.listed) {
        typed.stored = canonical_formula(word);
        if (typed.stored == word) typed.stored.clear();
        typed.stored_listed = !typed.stored.empty() && chemicals_->find(typed.stored) != nullptr;
      }
    }
    words_.push_back(std::move(typed));
  } catch (const std::bad_alloc&) {
    lost_ = true;
  }
}

void command_guide::forget_command() {
  std::vector<typed_word>().swap(words_);
  reaction_ = reaction_facts{};
  std::vector<std::string>().swap(listed_before_reaction_);
  lost_ = false;
}

}  // namespace molvane

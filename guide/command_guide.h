// Follows a session for its hints: gathers what each command read and what its reaction did, and
// hands the hints it earned to the front end when it is done. A hint never ends a session: one
// that cannot be worked out (memory running out) is left unsaid.
#ifndef MOLVANE_GUIDE_COMMAND_GUIDE_H_
#define MOLVANE_GUIDE_COMMAND_GUIDE_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console.h"
#include "hint_rules.h"
#include "reaction_story.h"
#include "simulator.h"

namespace molvane {

class command_guide : public session_observer, public word_watcher {
 public:
  // Shows one hint (a line without its newline) where the front end shows them, with the command
  // in it that it proposes (empty if none).
  using hint_sink = std::function<void(const std::string& hint, const std::string& command)>;
  // outcome_explained: an explainer tells outcomes; mention_explain: one hint names --explain.
  explicit command_guide(hint_sink show, bool outcome_explained = false,
                         bool mention_explain = false);

  // Keeps the list, to tell how it held each name when read; the table sets the hint rules.
  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override;
  // Hands on the hints the command earned, and forgets the command.
  void command_done(const Molvane::chemical_list& chemicals) override;
  // Notes the target, and the formula of one known by a common name.
  void reaction_started(const std::string& target) override;
  // A formation's product name is all the guide needs of it.
  formation_detail formation_detail_wanted() const override {
    return formation_detail::product_name;
  }
  // Notes a formation of the target's form in the list, or of its formula.
  void formed(const formation& step) override;
  // Keeps the chemicals the reaction drops, as the explanation names them.
  void reaction_ended(const reaction_outcome& outcome) override;
  // Keeps the word, and for a name how the list holds it.
  void word_read(word_kind kind, const std::string& word) override;

 private:
  // Forgets the command, and whether its hints were lost.
  void forget_command();

  hint_sink show_;
  bool outcome_explained_;
  bool mention_explain_;
  const Molvane::chemical_list* chemicals_ = nullptr;
  std::unique_ptr<hint_rules> rules_;
  std::vector<typed_word> words_;
  reaction_story story_;
  reaction_facts reaction_;
  // The list's form of the formula of a target known by a common name; empty for any other.
  std::string common_target_;
  // The command word before this one.
  std::string previous_command_;
  // Memory ran out while following the command: it gets no hints.
  bool lost_ = false;
};

}  // namespace molvane

#endif  // MOLVANE_GUIDE_COMMAND_GUIDE_H_

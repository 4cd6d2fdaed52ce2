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
  // Shows one hint (a line without its newline) where the front end shows them.
  using hint_sink = std::function<void(const std::string& hint)>;
  // outcome_explained: an explainer tells each reaction's outcome, which the hints then leave out.
  explicit command_guide(hint_sink show, bool outcome_explained = false);

  // Keeps the list, to tell how it held each name when read; the table sets the hint rules.
  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override;
  // Hands on the hints the command earned, and forgets the command.
  void command_done(const Molvane::chemical_list& chemicals) override;
  // Notes what show lists, to tell afterwards what the reaction dropped of it.
  void reaction_started(const std::string& target) override;
  // A formation's product name is all the guide needs of it.
  formation_detail formation_detail_wanted() const override {
    return formation_detail::product_name;
  }
  // Notes a formation of the target's stored form.
  void formed(const formation& step) override;
  // Keeps the listed chemicals the reaction drops that the command did not name.
  void reaction_ended(const reaction_outcome& outcome) override;
  // Keeps the word, and for a name how the list holds it.
  void word_read(word_kind kind, const std::string& word) override;

 private:
  // Forgets the command, and whether its hints were lost.
  void forget_command();

  hint_sink show_;
  bool outcome_explained_;
  const Molvane::chemical_list* chemicals_ = nullptr;
  std::unique_ptr<hint_rules> rules_;
  std::vector<typed_word> words_;
  reaction_story story_;
  reaction_facts reaction_;
  // What show listed when the reaction started, sorted; empty outside react.
  std::vector<std::string> listed_before_reaction_;
  // Memory ran out while following the command: it gets no hints.
  bool lost_ = false;
};

}  // namespace molvane

#endif  // MOLVANE_GUIDE_COMMAND_GUIDE_H_

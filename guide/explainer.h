// Explains each reaction on standard error as it runs: a line for every formation, with the
// electronegativities, d and the band, and after the command the outcome. Standard output is left
// as it is; a line that cannot be worked out (memory running out) is left out.
#ifndef MOLVANE_GUIDE_EXPLAINER_H_
#define MOLVANE_GUIDE_EXPLAINER_H_

#include <string>

#include "console.h"
#include "reaction_story.h"
#include "simulator.h"

namespace molvane {

class explainer : public session_observer, public word_watcher {
 public:
  // Keeps the list, for the names it held, and the table, to tell elements from compounds.
  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override;
  // Keeps a react's names.
  void word_read(word_kind kind, const std::string& word) override;
  // Writes the outcome of the reaction the command ran, if it ran one.
  void command_done(const Molvane::chemical_list& chemicals) override;
  void reaction_started(const std::string& target) override;
  // Keeps the first chemicals named, which the list holds again if the target is missed.
  void reaction_list_built(const Molvane::chemical_list& working) override;
  // Writes the formation's line.
  void formed(const formation& step) override;
  // Keeps what the outcome tells.
  void reaction_ended(const reaction_outcome& outcome) override;

 private:
  reaction_story story_;
  // The line of the last formation, kept so that its memory serves the next.
  std::string item_;
  bool outcome_due_ = false;
  const Molvane::chemical_list* chemicals_ = nullptr;
  const Molvane::element_map* elements_ = nullptr;
};

}  // namespace molvane

#endif  // MOLVANE_GUIDE_EXPLAINER_H_

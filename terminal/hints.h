#ifndef MOLVANE_TERMINAL_HINTS_H_
#define MOLVANE_TERMINAL_HINTS_H_

#include <string>
#include <vector>

#include "chemicals.h"
#include "console.h"

namespace molvane {

// One word the program read, with what it was read as.
struct typed_word {
  word_kind kind;
  std::string word;
};

// The hints a learner at a terminal gets after a command: mistakes the program passes over
// without a word, each explained in one line.
class hint_rules {
 public:
  explicit hint_rules(const Molvane::element_map& elements);

  // The hints for one command, given the words it read (its command word first) and the list it
  // left.
  std::vector<std::string> after_command(const std::vector<typed_word>& words,
                                         const Molvane::chemical_list& chemicals) const;

 private:
  // The hint for a formula in which the table recognises no symbol; empty if it recognises one.
  std::string formula_hint(const std::string& formula) const;
  // The number of symbols the table recognises in formula.
  int recognised_symbols(const std::string& formula) const;
  // formula with each symbol's case put right, if the letters spell table symbols; else empty.
  std::string case_fixed(const std::string& formula) const;

  // The table's symbols, each worth 1, so that a formula's electronegativity counts its symbols.
  Molvane::element_map counting_;
};

// The hint for a word that names no command but is one edit from one; empty if none is near.
std::string command_hint(const std::string& word);
// The hint for a count word that adds nothing the list shows; formula is the one it was given
// with.
std::string count_hint(const std::string& count_word, const std::string& formula,
                       const Molvane::chemical_list& chemicals);
// The hint for a name that is not listed while its canonical form is; empty otherwise.
std::string name_hint(const std::string& name, const Molvane::chemical_list& chemicals);
// The hint naming the chemicals a reaction dropped (the first few, then how many more).
std::string dropped_hint(const std::vector<std::string>& dropped);

}  // namespace molvane

#endif  // MOLVANE_TERMINAL_HINTS_H_

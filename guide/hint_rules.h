// The hints a learner gets after a command: mistakes the program passes over without a word, each
// explained in one line. Every hint costs time and memory in proportion to what was typed.
#ifndef MOLVANE_GUIDE_HINT_RULES_H_
#define MOLVANE_GUIDE_HINT_RULES_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "chemicals.h"
#include "console.h"

namespace molvane {

// One word a command read, with what it was read as and, for a name, how the list held it then.
struct typed_word {
  word_kind kind = word_kind::command;
  std::string word;
  // A name: whether the list held it as written when it was read.
  bool listed = false;
  // A name not listed: its stored form if that differs from it, else empty.
  std::string stored;
  // Whether the list held the stored form when the name was read.
  bool stored_listed = false;
};

// What a react command did, as far as its hints tell it.
struct reaction_facts {
  bool reacted = false;
  bool reached = false;
  // The formation that formed the stored form of a target not written so; 0 if none did.
  long long stored_target_formed_at = 0;
  // The first few listed chemicals the reaction dropped that were named in no form.
  std::vector<std::string> dropped;
  // How many such chemicals there were in all.
  std::size_t dropped_count = 0;
};

// Dropped chemicals a hint names before it says how many more there are.
inline constexpr std::size_t kDroppedNamed = 3;

// The hints of one session's element table.
class hint_rules {
 public:
  explicit hint_rules(const Molvane::element_map& elements);

  // The hints for one command: the words it read (command word first), its reaction, its list.
  std::vector<std::string> after_command(const std::vector<typed_word>& words,
                                         const reaction_facts& reaction,
                                         const Molvane::chemical_list& chemicals) const;

 private:
  // The hint for a formula in which the table recognises no symbol; empty if it recognises one.
  std::string formula_hint(const std::string& formula) const;

  // The table's symbols, each worth 1, so that a formula's electronegativity counts its symbols.
  Molvane::element_map counting_;
  // The table's element names in lower case, with the name as the table has it and its symbol.
  std::map<std::string, std::pair<std::string, std::string>, std::less<>> by_name_;
  std::size_t longest_name_ = 0;
};

// The hint for a word that names no command but is one edit from one; empty if none is near.
std::string command_hint(const std::string& word);
// The hint for a command word read where command_word wanted something else; empty if no command.
std::string command_in_place_hint(const std::string& word, const std::string& command_word,
                                  const char* wanted);
// The hint for a count word that adds nothing the list shows, given the formula it came with.
std::string count_hint(const std::string& count_word, const std::string& formula,
                       const Molvane::chemical_list& chemicals);
// The hint naming the chemicals a reaction dropped (the first few, then how many more).
std::string dropped_hint(const std::vector<std::string>& first_few, std::size_t count);
// A word as a hint quotes it: a long one cut short.
std::string shown_word(const std::string& word);

}  // namespace molvane

#endif  // MOLVANE_GUIDE_HINT_RULES_H_

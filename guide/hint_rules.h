// The hints a learner gets after a command: mistakes the program passes over without a word, each
// explained in one short line that never proposes a command that cannot succeed. Every hint costs
// time and memory in proportion to what was typed.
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
  // A name: whether the list held it as written; a formula: whether input merged into an entry.
  bool listed = false;
  // A name or formula: the list's form of it if that differs from it, else empty.
  std::string stored;
  // Whether the list held the list's form when the name was read.
  bool stored_listed = false;
};

// What a react command did, as far as its hints tell it.
struct reaction_facts {
  bool reacted = false;
  bool reached = false;
  // The formation that formed the list's form of a target written otherwise; 0 if none or told.
  long long stored_target_formed_at = 0;
  // A target known by a common name (water): the formation that formed its formula; 0 if none.
  long long common_target_formed_at = 0;
  // The first few chemicals the reaction dropped, as the explanation names them.
  std::vector<std::string> dropped;
  // How many it dropped in all.
  std::size_t dropped_count = 0;
};

// A hint as a front end shows it, and the command in its text that it proposes, if any, which a
// front end may offer to type (the page's hints make it a control).
struct hint_line {
  std::string text;
  std::string command;
};

// Dropped chemicals a hint names before it says how many more there are.
inline constexpr std::size_t kDroppedNamed = 3;
// Bytes of a word a hint quotes before it cuts the word short.
inline constexpr std::size_t kShownBytes = 40;

// The hints of one session's element table.
class hint_rules {
 public:
  explicit hint_rules(const Molvane::element_map& elements);

  // The hints for one command: its words, its reaction, the list it left, the command before it;
  // each with the command it proposes marked (unmarked_hint takes the marks out).
  std::vector<std::string> after_command(const std::vector<typed_word>& words,
                                         const reaction_facts& reaction,
                                         const Molvane::chemical_list& chemicals,
                                         const std::string& previous_command) const;

 private:
  // The hint for a formula in which the table recognises no symbol; empty if it recognises one.
  std::string formula_hint(const std::string& formula) const;
  // Whether the table recognises a symbol in the word (always, without a table).
  bool has_symbol(const std::string& word) const;
  // The names the list writes otherwise, with the command written so where it can run now.
  std::string stored_form_hint(const std::vector<typed_word>& words, const reaction_facts& reaction,
                               const Molvane::chemical_list& chemicals) const;
  // The first name with no element symbol, and for a target known by a common name, its formula.
  std::string symbol_less_name_hint(const std::vector<typed_word>& words,
                                    const reaction_facts& reaction) const;

  // The table's symbols, each worth 1, so that a formula's electronegativity counts its symbols.
  Molvane::element_map counting_;
  // The table's element names in lower case, with the name as the table has it and its symbol.
  std::map<std::string, std::pair<std::string, std::string>, std::less<>> by_name_;
  std::size_t longest_name_ = 0;
};

// The hint for a word that names no command but is one edit from one, in any case; empty if none.
std::string command_hint(const std::string& word);
// The hint for a command word read where command_word wanted something else; empty if no command.
std::string command_in_place_hint(const std::string& word, const std::string& command_word,
                                  const char* wanted);
// The hint for a count that is not what input read, or adds nothing show lists, with its formula.
std::string count_hint(const std::string& count_word, const typed_word& formula,
                       const Molvane::chemical_list& chemicals);
// The hint naming the chemicals a reaction dropped (the first few, then how many more).
std::string dropped_hint(const std::vector<std::string>& first_few, std::size_t count);
// The hint said once a session, after its first react, where --explain is off.
std::string explain_hint();
// A marked hint as shown, with the command it proposes.
hint_line unmarked_hint(const std::string& marked);
// A word as a hint quotes it: escaped as completion lists controls, and cut short when long.
std::string shown_word(const std::string& word);

}  // namespace molvane

#endif  // MOLVANE_GUIDE_HINT_RULES_H_

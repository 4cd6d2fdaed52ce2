#ifndef MOLVANE_TERMINAL_LINE_EDITOR_H_
#define MOLVANE_TERMINAL_LINE_EDITOR_H_

#include <histedit.h>

#include <memory>
#include <string>
#include <vector>

#include "chemicals.h"
#include "console.h"
#include "hints.h"

namespace molvane {

// Standard input read from a person at a terminal through libedit: each line is edited with
// Emacs keys, recalled from this session's history and completed with Tab, then handed to the
// program's word reads with its newline. The prompt the program writes is shown by the editor,
// and a prompt of the editor's own where the program waits for the rest of a command. Ctrl-C
// discards the line being typed; hints go to standard error when it is a terminal too.
class line_editor : public line_input, public session_observer, public word_watcher {
 public:
  line_editor();
  ~line_editor() override;
  line_editor(const line_editor&) = delete;
  line_editor& operator=(const line_editor&) = delete;

  // Keeps the main loop's list and table for completion and hints.
  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override;
  // Writes the hints the command earned.
  void command_done(const Molvane::chemical_list& chemicals) override;
  // Notes what show lists, to tell afterwards what the reaction dropped of it.
  void reaction_started(const std::string& target) override;
  // Keeps the listed names the command drops, for the hint after it.
  void reaction_ended(const reaction_outcome& outcome) override;
  // Collects the words of the command being carried out.
  void word_read(word_kind kind, const std::string& word) override;

  // The completions for the word ending at the cursor, line_before being the text before it.
  std::vector<std::string> candidates(const std::string& line_before,
                                      const std::string& partial) const;
  // Completes the word before the cursor (the Tab key).
  unsigned char complete();
  // The prompt of the line being read.
  const std::string& prompt() const;

 protected:
  // Reads a line with libedit, showing the prompt the program holds back.
  bool next_line(std::string& line) override;

 private:
  // Adds a non-empty line to the history, unless it repeats the one before.
  void remember(const std::wstring& line);
  // Ends the screen line of an input discarded by Ctrl-C.
  void discard_line();
  // Lists candidates below the line being edited.
  void list(const std::vector<std::string>& candidates);
  // Writes a hint on standard error, dim where the terminal shows colour.
  void write_hint(const std::string& hint) const;
  // The names the list shows (count 1 or more).
  static std::vector<std::string> shown_names(const Molvane::chemical_list& chemicals);

  EditLine* editor_;
  HistoryW* history_;
  std::string prompt_;
  // The prompt the program last gave, and for what; shown again after an empty line.
  std::string program_prompt_;
  word_kind program_prompt_kind_ = word_kind::command;
  // The line and cursor of the last Tab that could add nothing: a second one lists.
  std::string last_unfinished_;
  const Molvane::chemical_list* chemicals_ = nullptr;
  const Molvane::element_map* elements_ = nullptr;
  std::unique_ptr<hint_rules> hints_;
  bool hints_shown_;
  bool dim_hints_;
  std::vector<typed_word> words_;
  // What show listed when a reaction started, sorted; empty outside react.
  std::vector<std::string> listed_before_reaction_;
  // What the reaction dropped of that, for the hint after the command.
  std::vector<std::string> dropped_;
};

}  // namespace molvane

#endif  // MOLVANE_TERMINAL_LINE_EDITOR_H_

#ifndef MOLVANE_TERMINAL_LINE_EDITOR_H_
#define MOLVANE_TERMINAL_LINE_EDITOR_H_

#include <histedit.h>

#include <string>
#include <vector>

#include "chemicals.h"
#include "console.h"
#include "prompts.h"
#include "session_input.h"

namespace molvane {

// Standard input read from a person at a terminal through libedit: each line is edited with
// Emacs keys, recalled from this session's history and completed with Tab, then handed to the
// program's word reads with its newline. The prompt the program writes is shown by the editor,
// and a prompt of the guide's where the program waits for the rest of a command. Ctrl-C
// discards the line being typed. Hints are shown on standard error when it is a terminal too. A
// session file's lines are shown as typed, and its pauses wait for Enter here.
class line_editor : public line_input, public session_observer, public session_display {
 public:
  line_editor();
  ~line_editor() override;
  line_editor(const line_editor&) = delete;
  line_editor& operator=(const line_editor&) = delete;

  // Keeps the main loop's list and table for completion.
  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override;
  // Whether hints are shown: standard error is a terminal too.
  bool shows_hints() const { return hints_shown_; }
  // Writes a hint on standard error, dim where the terminal shows colour, control bytes as ^X.
  void write_hint(const std::string& hint) const;

  // A note as a hint is written, where standard error is a terminal; as written elsewhere.
  void show_note(std::string_view line) override;
  // Reads a line at the pause's prompt and lets it go; false at Ctrl-D.
  bool wait_at_pause() override;
  // Writes the prompt and the line as the editor shows a line typed, and keeps it in the history.
  void show_typed(std::string prompt, std::string_view line) override;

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
  // Reads a line with libedit at prompt_; false at the end of input.
  bool edit_line(std::wstring& line);
  // Adds a non-empty line to the history, unless it repeats the one before.
  void remember(const std::wstring& line);
  // Ends the screen line of an input discarded by Ctrl-C.
  void discard_line();
  // Lists candidates below the line being edited.
  void list(const std::vector<std::string>& candidates);

  EditLine* editor_;
  HistoryW* history_;
  std::string prompt_;
  line_prompts prompts_;
  // The line and cursor of the last Tab that could add nothing: a second one lists.
  std::string last_unfinished_;
  const Molvane::chemical_list* chemicals_ = nullptr;
  const Molvane::element_map* elements_ = nullptr;
  bool hints_shown_;
  bool dim_hints_;
};

}  // namespace molvane

#endif  // MOLVANE_TERMINAL_LINE_EDITOR_H_

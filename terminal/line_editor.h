#ifndef MOLVANE_TERMINAL_LINE_EDITOR_H_
#define MOLVANE_TERMINAL_LINE_EDITOR_H_

#include <string>
#include <vector>

#include "chemicals.h"
#include "console.h"

namespace molvane {

// Standard input read from a person at a terminal through libedit: each line is edited with
// Emacs keys, recalled from this session's history and completed with Tab, then handed to the
// program's word reads with its newline. The prompt the program writes is shown by the editor.
class line_editor : public line_input, public session_observer {
 public:
  line_editor();
  ~line_editor() override;
  line_editor(const line_editor&) = delete;
  line_editor& operator=(const line_editor&) = delete;

  // Keeps the main loop's list and table for completion.
  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override;
  // The completions for the word ending at the cursor, line_before being the text before it.
  std::vector<std::string> candidates(const std::string& line_before,
                                      const std::string& partial) const;

 protected:
  // Reads a line with libedit, showing the prompt the program holds back.
  bool next_line(std::string& line) override;

 private:
  // Adds a non-empty line that differs from the one before it.
  void remember(const std::string& line);

  std::string last_remembered_;
  const Molvane::chemical_list* chemicals_ = nullptr;
  const Molvane::element_map* elements_ = nullptr;
};

}  // namespace molvane

#endif  // MOLVANE_TERMINAL_LINE_EDITOR_H_

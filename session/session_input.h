// molvane --session FILE: the file's lines come first on standard input, as if typed, its notes
// go to standard error where they stand and its pauses wait for Enter at a terminal; then standard
// input goes on with what the person types or a pipe holds.
#ifndef MOLVANE_SESSION_SESSION_INPUT_H_
#define MOLVANE_SESSION_SESSION_INPUT_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "console.h"
#include "session_file.h"

namespace molvane {

// What a pause shows while it waits at a terminal.
inline constexpr std::string_view kPausePrompt = "[press Enter to go on] ";

// How a front end shows a session file being typed.
class session_display {
 public:
  virtual ~session_display() = default;
  // Shows a note line, a pause's included, on standard error.
  virtual void show_note(std::string_view line) = 0;
  // Waits at a pause until the person goes on; false when the input ends there instead.
  virtual bool wait_at_pause() = 0;
  // Shows a line of the file typed at prompt, the prompt the program gave for it, which the
  // display takes over.
  virtual void show_typed(std::string prompt, std::string_view line) = 0;
};

// Without a line editor: notes as written, dim at a terminal; a pause waits for a line on standard
// input when it is a terminal; a typed line is shown after its prompt when standard input and
// output are both terminals.
class plain_session_display : public session_display {
 public:
  plain_session_display();
  void show_note(std::string_view line) override;
  bool wait_at_pause() override;
  void show_typed(std::string prompt, std::string_view line) override;

 private:
  bool waits_;
  bool echoes_;
  bool notes_escaped_;
  bool notes_dim_;
};

// Standard input that types a session file's lines first, then hands on what follows.
class session_input : public input_buffer {
 public:
  // file: the session file's bytes; rest: the input after it (null: standard input's descriptor).
  session_input(std::string file, session_display& display, input_buffer* rest);
  ~session_input() override;
  session_input(const session_input&) = delete;
  session_input& operator=(const session_input&) = delete;

 protected:
  int_type underflow() override;

 private:
  // Shows the notes before the file's next typed line and waits at its pauses, then makes that
  // line the bytes to read; false when the file has none left or the input ended at a pause.
  bool type_next_line();

  std::string file_;
  std::vector<session_line> lines_;
  std::size_t next_ = 0;
  session_display& display_;
  std::unique_ptr<input_buffer> own_rest_;
  input_buffer* rest_;
  // The bytes being read: a line of the file with its newline, or the rest's bytes.
  std::string bytes_;
  // Prompts were held back by this, not by a line editor, while the file is typed.
  bool holds_prompts_;
  bool file_typed_ = false;
  bool ended_ = false;
};

// What the command line's --session gives a front end: the input to run with (null without
// --session), or why the run cannot start (a file missing or not text, --session without one).
struct session_start {
  std::unique_ptr<session_input> input;
  std::string refusal;
};

// Reads the file --session names, for typing ahead of rest (null: standard input's descriptor).
session_start start_session(const command_line& parsed, session_display& display,
                            input_buffer* rest);

// Says on standard error, through the console, why the run cannot start; returns its status, 1.
int refuse_to_start(const std::string& why);

}  // namespace molvane

#endif  // MOLVANE_SESSION_SESSION_INPUT_H_

// The program with line editing: at a terminal, standard input is read through libedit and hints
// follow the commands; otherwise it runs exactly as the plain program. --explain adds the guide's
// explainer either way, and --session types a session file in ahead of the editor or the pipe.
#include <unistd.h>

#include <memory>
#include <string>

#include "app.h"
#include "command_guide.h"
#include "explainer.h"
#include "line_editor.h"
#include "session_input.h"
#include "session_observers.h"

int main(int argc, char** argv) {
  const molvane::command_line parsed = molvane::parse_command_line(argc, argv);
  const bool explain = parsed.explain;
  std::unique_ptr<molvane::line_editor> editor;
  std::unique_ptr<molvane::command_guide> guide;
  if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) {
    editor = std::make_unique<molvane::line_editor>();
    if (editor->shows_hints()) {
      guide = std::make_unique<molvane::command_guide>(
          [&editor](const std::string& hint, const std::string&) { editor->write_hint(hint); },
          explain,
          /*mention_explain=*/!explain);
    }
  }
  molvane::plain_session_display plain_display;
  molvane::session_display& display =
      editor != nullptr ? static_cast<molvane::session_display&>(*editor) : plain_display;
  // After the editor, which holds the prompts back for itself: the session leaves them to it.
  const molvane::session_start session = molvane::start_session(parsed, display, editor.get());
  if (!session.refusal.empty()) return molvane::refuse_to_start(session.refusal);
  molvane::explainer explainer;
  molvane::session_observers observers;
  observers.add(editor.get());
  if (explain) observers.add(&explainer);
  observers.add(guide.get());
  molvane::word_watchers words;
  words.add(guide.get());
  if (explain) words.add(&explainer);
  molvane::watch_words(words.combined());
  molvane::front_end front;
  front.input =
      session.input != nullptr ? static_cast<std::streambuf*>(session.input.get()) : editor.get();
  front.observer = observers.combined();
  const int status = molvane::run_program(argc, argv, front);
  molvane::watch_words(nullptr);
  return status;
}

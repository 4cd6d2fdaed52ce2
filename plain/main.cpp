// The program without line editing, built where libedit is missing; --explain adds the guide's
// explainer, --session types a session file in first.
#include "app.h"
#include "explainer.h"
#include "session_input.h"

int main(int argc, char** argv) {
  const molvane::command_line parsed = molvane::parse_command_line(argc, argv);
  molvane::explainer explainer;
  molvane::front_end front;
  if (parsed.explain) {
    front.observer = &explainer;
    molvane::watch_words(&explainer);
  }
  molvane::plain_session_display display;
  const molvane::session_start session = molvane::start_session(parsed, display, nullptr);
  if (!session.refusal.empty()) return molvane::refuse_to_start(session.refusal);
  front.input = session.input.get();
  const int status = molvane::run_program(argc, argv, front);
  molvane::watch_words(nullptr);
  return status;
}

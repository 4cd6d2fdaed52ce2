// The program without line editing, built where libedit is missing; --explain adds the guide's
// explainer.
#include "app.h"
#include "explainer.h"

int main(int argc, char** argv) {
  molvane::explainer explainer;
  molvane::front_end front;
  if (molvane::parse_command_line(argc, argv).explain) {
    front.observer = &explainer;
    molvane::watch_words(&explainer);
  }
  const int status = molvane::run_program(argc, argv, front);
  molvane::watch_words(nullptr);
  return status;
}

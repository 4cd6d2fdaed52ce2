// The program with line editing: at a terminal, standard input is read through libedit;
// otherwise it runs exactly as the plain program.
#include <unistd.h>

#include <memory>

#include "app.h"
#include "line_editor.h"

int main(int argc, char** argv) {
  std::unique_ptr<molvane::line_editor> editor;
  if (isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1) {
    editor = std::make_unique<molvane::line_editor>();
  }
  molvane::front_end front;
  front.input = editor.get();
  front.observer = editor.get();
  return molvane::run_program(argc, argv, front);
}

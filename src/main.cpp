/*
 * Hands the command line to run_program, whose result becomes the exit status.
 */
#include "app.h"

int main(int argc, char** argv) {
  return molvane::run_program(argc, argv, {});
}

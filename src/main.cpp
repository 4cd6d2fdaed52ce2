#include <cstring>

#include "app.h"
#include "console.h"

int main(int argc, char** argv) {
  bool noprompt = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-noprompt") == 0) noprompt = true;
  }
  molvane::console_session console;
  molvane::Molvane simulator;
  molvane::sim = &simulator;
  simulator.main_loop(noprompt);
  return console.finish();
}

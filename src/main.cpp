#include <cstring>
#include <iostream>

#include "app.h"

int main(int argc, char** argv) {
  // Buffered console streams; std::cin stays tied to std::cout, so prompts still show before reads.
  std::ios::sync_with_stdio(false);
  bool noprompt = false;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "-noprompt") == 0) noprompt = true;
  }
  molvane::Molvane simulator;
  molvane::sim = &simulator;
  simulator.main_loop(noprompt);
  return 0;
}

// Runs a whole session in-process: the bytes before a line "%%" become elements.csv, the rest
// standard input. Digit runs on standard input are cut to one digit, so counts stay small and
// no single input can ask for a reaction of billions of formations.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "app.h"
#include "session_streams.h"

namespace {

void enter_scratch_directory() {
  static bool entered = false;
  if (entered) return;
  char dir[] = "/tmp/molvane_session_fuzz_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
  entered = true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  enter_scratch_directory();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t separator = bytes.find("\n%%\n");
  std::string input = bytes;
  std::remove("elements.csv");
  if (separator != std::string::npos) {
    std::ofstream("elements.csv", std::ios::binary) << bytes.substr(0, separator + 1);
    input = bytes.substr(separator + 4);
  }

  const molvane::fuzzing::session_streams streams(molvane::fuzzing::with_short_numbers(input));

  molvane::Molvane simulator;
  molvane::sim = &simulator;
  simulator.main_loop(false);
  molvane::sim = nullptr;
  return 0;
}

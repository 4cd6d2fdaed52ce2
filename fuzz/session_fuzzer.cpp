// Runs a whole session in-process: the bytes before a line "%%" become elements.csv, the rest
// standard input. Digit runs on standard input are cut to one digit, so counts stay small and
// no single input can ask for a reaction of billions of formations.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "app.h"
#include "session_streams.h"

namespace {

// A folder of its own where each input's elements.csv is written, entered only while a session
// runs, so that corpus paths relative to where the fuzzer started keep working; removed at exit.
class scratch_directory {
 public:
  scratch_directory() {
    if (mkdtemp(path_) == nullptr) std::abort();
  }
  ~scratch_directory() {
    std::remove((std::string(path_) + "/elements.csv").c_str());
    rmdir(path_);
  }
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;

  // Works in the folder for as long as it lives, then goes back.
  class visit {
   public:
    explicit visit(const scratch_directory& scratch) : home_(open(".", O_RDONLY | O_DIRECTORY)) {
      if (home_ < 0 || chdir(scratch.path_) != 0) std::abort();
    }
    ~visit() {
      if (fchdir(home_) != 0) std::abort();
      close(home_);
    }
    visit(const visit&) = delete;
    visit& operator=(const visit&) = delete;

   private:
    int home_;
  };

 private:
  char path_[64] = "/tmp/molvane_session_fuzz_XXXXXX";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static scratch_directory scratch;
  const scratch_directory::visit in_scratch(scratch);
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

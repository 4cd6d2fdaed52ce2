// The floor a workload's output is measured against: writes to stdout what the program wrote, in
// writes of the same sizes, in the same number, from one buffer, and does nothing else. The buffer
// holds the first bytes of the program's output; the kernel's cost of a write does not depend on
// what the bytes are. bench/run times it as a whole process, as it times the program.
//   write_floor FILE SIZES    SIZES: the program's write sizes, one a line
//   write_floor FILE          FILE's size in writes of 64 KiB
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: write_floor FILE [SIZES]\n");
    return 2;
  }
  std::vector<std::size_t> sizes;
  if (argc == 3) {
    std::ifstream listed(argv[2]);
    for (std::size_t size; listed >> size;) sizes.push_back(size);
  } else {
    struct stat status;
    if (::stat(argv[1], &status) != 0) {
      std::perror(argv[1]);
      return 1;
    }
    constexpr std::size_t kBlock = 64 * 1024;
    for (auto left = static_cast<std::size_t>(status.st_size); left > 0;) {
      sizes.push_back(std::min(left, kBlock));
      left -= sizes.back();
    }
  }
  std::vector<char> buffer(std::max<std::size_t>(1, *std::max_element(sizes.begin(), sizes.end())));
  const int file = ::open(argv[1], O_RDONLY);
  if (file < 0 || ::read(file, buffer.data(), buffer.size()) < 0) {
    std::perror(argv[1]);
    return 1;
  }
  ::close(file);
  for (const std::size_t size : sizes) {
    for (std::size_t at = 0; at < size;) {
      const ssize_t written = ::write(STDOUT_FILENO, buffer.data() + at, size - at);
      if (written <= 0) return 1;
      at += static_cast<std::size_t>(written);
    }
  }
  return 0;
}

// The floor a workload's output is measured against: writes the bytes of a file to stdout with
// one write(2) per MiB, and reports on stderr how many seconds the writing took (the file is read
// into memory first, untimed).
//   write_floor FILE > OUTPUT
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_floor FILE\n");
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  constexpr std::size_t kChunk = 1 << 20;
  const auto start = std::chrono::steady_clock::now();
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t size = std::min(kChunk, bytes.size() - at);
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + at, size);
    if (written <= 0) return 1;
    at += static_cast<std::size_t>(written);
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::fprintf(stderr, "%.6f\n", took.count());
  return 0;
}

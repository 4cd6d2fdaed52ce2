// The floor a workload's output is measured against: writes the bytes of a file to stdout with
// one write(2) per MiB, and reports on stderr how many CPU seconds the writing took (the file is
// read into memory first, untimed). CPU time, as bench/run measures the program's.
//   write_floor FILE > OUTPUT
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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
  timespec start;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t size = std::min(kChunk, bytes.size() - at);
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + at, size);
    if (written <= 0) return 1;
    at += static_cast<std::size_t>(written);
  }
  timespec end;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  const double took = static_cast<double>(end.tv_sec - start.tv_sec) +
                      static_cast<double>(end.tv_nsec - start.tv_nsec) * 1e-9;
  std::fprintf(stderr, "%.6f\n", took);
  return 0;
}

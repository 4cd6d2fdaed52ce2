// The floor an element table's load is measured against: reads a file 64 KiB at a time and counts
// its lines, and does nothing else. bench/run times it as a whole process, as it times the program.
//   read_floor FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_floor FILE\n");
    return 2;
  }
  const int file = ::open(argv[1], O_RDONLY);
  if (file < 0) {
    std::perror(argv[1]);
    return 1;
  }
  static char buffer[64 * 1024];
  long lines = 0;
  for (ssize_t got; (got = ::read(file, buffer, sizeof buffer)) != 0;) {
    if (got < 0) return 1;
    for (const char* at = buffer;
         (at = static_cast<const char*>(std::memchr(at, '\n', buffer + got - at))) != nullptr;
         ++at) {
      ++lines;
    }
  }
  std::printf("%ld\n", lines);
  return 0;
}

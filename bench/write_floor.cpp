// The floor a workload's output is measured against: writes the bytes of a file to stdout the way
// the program writes its output, 64 KiB at a time from a buffer of that size, refilled by reading
// the file. bench/run times it as a whole process, as it times the program.
//   write_floor FILE > OUTPUT
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_floor FILE\n");
    return 2;
  }
  const int file = ::open(argv[1], O_RDONLY);
  if (file < 0) {
    std::perror(argv[1]);
    return 1;
  }
  static char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(file, buffer, sizeof buffer);
    if (got < 0) return 1;
    if (got == 0) return 0;
    for (ssize_t at = 0; at < got;) {
      const ssize_t written = ::write(STDOUT_FILENO, buffer + at, static_cast<size_t>(got - at));
      if (written <= 0) return 1;
      at += written;
    }
  }
}

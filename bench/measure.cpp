// Runs a command as a whole process and prints the CPU time (user and system) and peak memory of
// that process alone, as wait4 reports them: no shell, timeout or time wrapper is counted.
//   measure LIMIT IN OUT ERR COMMAND [ARGS...]
// LIMIT seconds of wall time before the command is killed; IN is its stdin; OUT and ERR are made
// afresh (unless they are /dev/null) and take its stdout and stderr. Prints "seconds peak_kib",
// or "timeout" or "failed" (a status other than 0).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Opens an output file afresh, so that no run pays for truncating the last one's.
int open_output(const char* path) {
  if (std::strcmp(path, "/dev/null") != 0) ::unlink(path);
  return ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
}

volatile sig_atomic_t timed_out = 0;

void on_alarm(int) {
  timed_out = 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: measure LIMIT IN OUT ERR COMMAND [ARGS...]\n");
    return 2;
  }
  const unsigned limit = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const int in = ::open(argv[2], O_RDONLY);
  const int out = open_output(argv[3]);
  const int err = open_output(argv[4]);
  if (in < 0 || out < 0 || err < 0) {
    std::perror("measure");
    return 2;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    ::execvp(argv[5], argv + 5);
    std::_Exit(127);
  }
  ::close(in);
  ::close(out);
  ::close(err);
  struct sigaction alarm_action {};
  alarm_action.sa_handler = on_alarm;
  ::sigaction(SIGALRM, &alarm_action, nullptr);
  ::alarm(limit);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0) {
    if (timed_out) ::kill(child, SIGKILL);
  }
  if (timed_out) {
    std::printf("timeout\n");
    return 0;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::printf("failed\n");
    return 0;
  }
  const double seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
  return 0;
}

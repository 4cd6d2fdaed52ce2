// Runs a program with its stdout on a pipe or a Unix stream socket whose reader takes a number of
// bytes and then stops, waits until the program waits for it, sends the program a signal, and
// keeps what the reader then finds: the bytes taken and everything the pipe or socket still held.
//   stalled_reader pipe|pipe-polled|socket BYTES SIGNAL OUT PROGRAM [ARGUMENTS...]
// pipe-polled is a pipe where the kernel refuses the program's writes that must not wait
// (pwritev2 fails with EOPNOTSUPP, as on kernels without RWF_NOWAIT for pipes).
// stdin and stderr are the program's. Exits with the program's status as a shell gives it (128+n
// for a signal), or 124 when the program has not ended 10 s after the signal (it is then killed).
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "stalled_reader: %s\n", message.c_str());
  std::exit(2);
}

void sleep_ms(long ms) {
  const timespec time{ms / 1000, (ms % 1000) * 1000000};
  nanosleep(&time, nullptr);
}

// The state letter of a process (R running, S asleep...), or 0 once it has ended.
char state_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

// Bytes waiting for the reader.
int queued(int fd) {
  int bytes = 0;
  return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// Appends what fd holds now (up to limit bytes, -1 for all) to kept; false at the end of input.
bool take(int fd, long long limit, std::string& kept) {
  char block[1 << 16];
  while (limit != 0) {
    const std::size_t wanted =
        limit < 0 ? sizeof block
                  : std::min<std::size_t>(sizeof block, static_cast<std::size_t>(limit));
    const ssize_t got = read(fd, block, wanted);
    if (got == 0) return false;
    if (got < 0) return errno == EAGAIN || errno == EINTR;
    kept.append(block, static_cast<std::size_t>(got));
    if (limit > 0) limit -= got;
  }
  return true;
}

// From here on (and across exec), pwritev2 fails with EOPNOTSUPP.
bool refuse_pwritev2() {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pwritev2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) fail("usage: stalled_reader pipe|socket BYTES SIGNAL OUT PROGRAM [ARGUMENTS...]");
  const std::string_view kind = argv[1];
  const long long bytes = std::atoll(argv[2]);
  const int signal = std::atoi(argv[3]);
  int ends[2];
  const bool made =
      kind == "socket" ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0 : pipe(ends) == 0;
  if (!made) fail(std::string("cannot make the ") + argv[1] + ": " + std::strerror(errno));
  // A pipe's ends are [read, write]; either end of a socket pair reads what the other writes.
  const int reader = ends[0];
  const int writer = ends[1];
  const pid_t pid = fork();
  if (pid < 0) fail("cannot fork");
  if (pid == 0) {
    dup2(writer, STDOUT_FILENO);
    close(reader);
    close(writer);
    if (kind == "pipe-polled" && !refuse_pwritev2()) _exit(126);
    execvp(argv[5], argv + 5);
    _exit(127);
  }
  close(writer);
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) | O_NONBLOCK);

  // The reader takes its bytes, then stops.
  std::string kept;
  long long left = bytes;
  while (left > 0) {
    pollfd readable{reader, POLLIN, 0};
    poll(&readable, 1, 1000);
    const std::size_t before = kept.size();
    if (!take(reader, left, kept)) break;
    left -= static_cast<long long>(kept.size() - before);
    if (waitpid(pid, nullptr, WNOHANG) == pid) fail("the program ended before its reader stopped");
  }
  // The program waits for the reader once it sleeps and what waits for the reader stops growing.
  int still = 0;
  int last = -1;
  for (int look = 0; still < 6; ++look) {
    if (look == 1200) fail("the program never waited for its reader");
    sleep_ms(50);
    const char state = state_of(pid);
    if (state == 0 || state == 'Z') fail("the program ended before the signal");
    const int now = queued(reader);
    still = state == 'S' && now == last ? still + 1 : 0;
    last = now;
  }
  kill(pid, signal);
  int status = 0;
  int waited = 0;
  for (; waited < 200 && waitpid(pid, &status, WNOHANG) == 0; ++waited) sleep_ms(50);
  int shell_status = 124;
  if (waited == 200) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  } else {
    shell_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  }
  // Everything the pipe or socket held, up to its end.
  fcntl(reader, F_SETFL, fcntl(reader, F_GETFL) & ~O_NONBLOCK);
  while (take(reader, -1, kept)) {
  }
  std::ofstream out(argv[4], std::ios::binary);
  out << kept;
  return shell_status;
}

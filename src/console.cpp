#include "console.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>

#include "descriptors.h"

namespace molvane {

namespace {

constexpr std::size_t kOutputCapacity = 1 << 16;
constexpr std::size_t kInputCapacity = 1 << 16;

// True when a descriptor that would have blocked (it was opened non-blocking) is ready for the
// events; false on a real error, with errno set.
bool ready_after_wait(int fd, short events) {
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd waited{fd, events, 0};
  int result;
  do {
    result = ::poll(&waited, 1, -1);
  } while (result < 0 && errno == EINTR);
  return result > 0;
}

// Writes all of [data, data + size) to fd, resuming after interruptions and short writes and
// waiting for a non-blocking descriptor. Async-signal-safe.
bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR || ready_after_wait(fd, POLLOUT)) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// stderr's own buffer, while stderr's lines are buffered apart from stdout's; null otherwise.
fd_output_buffer* buffered_stderr = nullptr;

// Writes "molvane: ", the message and the error's text, if any, to stderr in one write. Allocates
// nothing, so it also serves when memory has run out.
void say(std::string_view message, int error) {
  const std::string_view parts[] = {"molvane: ", message, error != 0 ? ": " : "",
                                    error != 0 ? std::strerror(error) : ""};
  char line[512];
  std::size_t size = 0;
  for (const std::string_view part : parts) {
    const std::size_t taken = std::min(part.size(), sizeof line - 1 - size);
    std::memcpy(line + size, part.data(), taken);
    size += taken;
  }
  line[size++] = '\n';
  write_all(STDERR_FILENO, line, size);
}

// Ends the run: stderr's buffered lines and then the message go to stderr, nothing else runs,
// status 1.
[[noreturn]] void die(std::string_view message, int error) {
  if (buffered_stderr != nullptr) buffered_stderr->pubsync();
  say(message, error);
  // stdout is not flushed again on the way out: it is what failed, or has been flushed.
  std::_Exit(1);
}

[[noreturn]] void die_on_write_error() {
  die("write error", errno);
}

// Called after a read from stdin, with errno cleared before it: a bad stream (not the end of
// input) ends the run, with the cause errno names, if any.
void check_input() {
  if (!std::cin.bad()) return;
  const int error = errno;
  // What was written before the failure still reaches stdout.
  flush_output();
  die("cannot read standard input", error);
}

word_kind awaited = word_kind::command;
word_watcher* watching = nullptr;
bool prompts_held = false;
// Empty unless a line editor has a prompt kept back.
std::string held_prompt;
// stdout's buffer when lines may be written into it in place: the console's own, or a front end's
// output_buffer.
output_buffer* in_place_stdout = nullptr;
// Whether each line is handed on as soon as it is written.
bool flush_each_line = false;
// stdin's buffer when words can be taken from it in one piece: the console's own, or a front
// end's input_buffer.
input_buffer* word_source = nullptr;

// How stderr's lines are written.
enum class err_path {
  each_line,    // at once, after stdout's pending output: a terminal, or a front end's buffer
  with_stdout,  // into stdout's buffer, the two leading to the same file
  buffered,     // into stderr's own buffer, handed on in blocks
};
err_path err_lines = err_path::each_line;
// Why a stderr line written at once was lost (an errno value), or 0.
int lost_err_line = 0;

// Puts text into stdout's buffer; a write that fails on the way ends the run. Straight to the
// buffer: a line is the hot path of a long reaction, and the stream's sentry would only repeat
// the check made here.
void put_output(std::string_view text) {
  const auto size = static_cast<std::streamsize>(text.size());
  if (std::cout.rdbuf()->sputn(text.data(), size) != size) die_on_write_error();
}

// The signals that end a run, whose handler first hands on every whole line of the buffers.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// How long a handler ending the run waits for readers to take the lines still pending.
constexpr long kLastLinesWaitNs = 250'000'000;
// The buffers whose whole lines a handler writes before the run ends: stdout's and stderr's, each
// while it is buffered to something other than a terminal.
std::atomic<fd_output_buffer*> signalled_buffers[2];

extern "C" void write_lines_and_end(int signal) {
  // A reader gone meanwhile must not turn this signal's status into SIGPIPE's.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_nsec += kLastLinesWaitNs;
  if (deadline.tv_nsec >= 1'000'000'000) {
    deadline.tv_nsec -= 1'000'000'000;
    ++deadline.tv_sec;
  }
  for (std::atomic<fd_output_buffer*>& signalled : signalled_buffers) {
    fd_output_buffer* const buffer = signalled.load();
    if (buffer != nullptr) buffer->write_pending_lines(deadline);
  }
  // The default action is back in place: raised and let through, the signal ends the run as it
  // asked, status 128+n, even where it came in during a wait that had it blocked.
  std::raise(signal);
  sigset_t own;
  sigemptyset(&own);
  sigaddset(&own, signal);
  pthread_sigmask(SIG_UNBLOCK, &own, nullptr);
}

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// The actions the handler replaced, put back when the session ends.
struct sigaction replaced_actions[std::size(kEndingSignals)];
bool replaced[std::size(kEndingSignals)];

// Puts the handler in place for the ending signals, to write the buffers' whole lines first (null
// ones are passed over; with none, nothing changes). A signal the caller ignores stays ignored.
void hand_lines_on_at_signals(fd_output_buffer* out, fd_output_buffer* errors) {
  if (out == nullptr && errors == nullptr) return;
  fd_output_buffer* const buffers[] = {out, errors};
  for (std::size_t i = 0; i < std::size(buffers); ++i) {
    if (buffers[i] != nullptr) buffers[i]->let_signals_end_waits();
    signalled_buffers[i].store(buffers[i]);
  }
  struct sigaction action = {};
  action.sa_handler = write_lines_and_end;
  // One handler at a time writes; its own signal, raised again, ends the run as it returns.
  action.sa_mask = ending_signals();
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    replaced[i] = false;
    struct sigaction current;
    if (sigaction(kEndingSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN) {
      continue;
    }
    replaced[i] = sigaction(kEndingSignals[i], &action, &replaced_actions[i]) == 0;
  }
}

void restore_signal_actions() {
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (replaced[i]) sigaction(kEndingSignals[i], &replaced_actions[i], nullptr);
    replaced[i] = false;
  }
  for (std::atomic<fd_output_buffer*>& signalled : signalled_buffers) signalled.store(nullptr);
}

bool is_blank(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads a word as `in >> word` does with the classic locale, with the same stream states (failbit
// when no word is left, eofbit at the end, badbit when the buffer throws) and the same flush of a
// tied stream, straight from the buffer: words are the hot path of a long session, and the
// stream's sentry and its locale lookups cost more than a short word.
void extract_word(std::istream& in, std::string& word) {
  word.clear();
  if (!in.good()) {
    in.setstate(std::ios_base::failbit);
    return;
  }
  if (in.tie() != nullptr) in.tie()->flush();
  std::streambuf* const buffer = in.rdbuf();
  input_buffer* const source = buffer == word_source ? word_source : nullptr;
  std::ios_base::iostate state = std::ios_base::goodbit;
  try {
    int c = buffer->sgetc();
    while (c != EOF && is_blank(c)) c = buffer->snextc();
    while (c != EOF && !is_blank(c)) {
      if (source == nullptr) {
        word += static_cast<char>(c);
        c = buffer->snextc();
        continue;
      }
      // The word's bytes that are buffered, at once; c is the first of them.
      const std::string_view ahead = source->buffered();
      std::size_t end = 1;
      while (end < ahead.size() && !is_blank(ahead[end])) ++end;
      word.append(ahead.data(), end);
      source->take(end);
      c = buffer->sgetc();
    }
    if (c == EOF) state |= std::ios_base::eofbit;
    if (word.empty()) state |= std::ios_base::failbit;
  } catch (...) {
    state |= std::ios_base::badbit;
  }
  in.setstate(state);
}

// A prompt kept back goes out ahead of any other output.
void release_held_prompt() {
  if (held_prompt.empty()) return;
  put_output(held_prompt);
  held_prompt.clear();
}

void flush_stdout() {
  // Straight to the buffer: the stream's flush would add a sentry to every stderr line.
  if (std::cout.rdbuf()->pubsync() != 0 || std::cout.bad()) die_on_write_error();
}

}  // namespace

// A person at a terminal sees every line and prompt at once. Otherwise output is buffered and
// handed on before a read of stdin that has to wait (no bytes left in its buffer), before a stderr
// line at a terminal when some is pending, and at exit, so a reader never waits for output
// already produced. Buffered stderr lines are handed on at the same waits and at exit.
void end_line() {
  if (flush_each_line) flush_stdout();
}

void flush_output() {
  flush_stdout();
  // A failure is kept for the exit status; the run goes on.
  if (buffered_stderr != nullptr) buffered_stderr->pubsync();
}

void end_out_of_memory() {
  release_held_prompt();
  flush_output();
  die("out of memory", 0);
}

namespace detail {

std::size_t format_double(char* out, double value) {
  // "%g" needs at most 13 bytes, so the closing NUL stays inside the 32.
  return static_cast<std::size_t>(std::snprintf(out, 32, "%g", value));
}

char* output_room(std::size_t n) {
  if (in_place_stdout == nullptr || std::cout.rdbuf() != in_place_stdout || !held_prompt.empty() ||
      n > in_place_stdout->capacity()) {
    return nullptr;
  }
  char* const at = in_place_stdout->room(n);
  if (at == nullptr) die_on_write_error();
  return at;
}

void line_written(char* end) {
  in_place_stdout->commit(end);
  in_place_stdout->line_ended();
  // end_line's policy, without a call: this is every line's way out.
  if (flush_each_line) flush_stdout();
}

std::string& line_buffer() {
  static std::string line;
  return line;
}

void write_line(const std::string& line) {
  release_held_prompt();
  put_output(line);
  if (in_place_stdout != nullptr && std::cout.rdbuf() == in_place_stdout) {
    in_place_stdout->line_ended();
  }
  end_line();
}

}  // namespace detail

void out_prompt(std::string_view text) {
  if (prompts_held) {
    release_held_prompt();
    held_prompt = text;
    return;
  }
  // Shown at once at a terminal; elsewhere the read that follows hands it on if it has to wait.
  put_output(text);
  end_line();
}

namespace detail {

bool err_lines_with_stdout() {
  return err_lines == err_path::with_stdout;
}

std::streambuf& begin_err_line(std::size_t most) {
  release_held_prompt();
  if (err_lines == err_path::buffered) {
    // With room made for the whole line first, the buffer holds whole lines only (a failure to
    // make it is kept in the buffer); a line longer than the buffer goes in parts.
    if (most <= buffered_stderr->capacity()) buffered_stderr->room(most);
    return *buffered_stderr;
  }
  // stdout is asked to hand on only what it holds; a plain buffer cannot tell.
  const bool nothing_pending = in_place_stdout != nullptr && std::cout.rdbuf() == in_place_stdout &&
                               !in_place_stdout->pending();
  if (!nothing_pending) flush_stdout();
  return *std::cerr.rdbuf();
}

void end_err_line(std::streambuf& errors) {
  errors.sputc('\n');
  if (err_lines == err_path::buffered) {
    buffered_stderr->line_ended();
    return;
  }
  // The line goes out in one write.
  errno = 0;
  if (errors.pubsync() != 0 && lost_err_line == 0) lost_err_line = errno != 0 ? errno : EIO;
}

}  // namespace detail

word_kind awaited_word() {
  return awaited;
}

void watch_words(word_watcher* watcher) {
  watching = watcher;
}

void hold_prompts(bool held) {
  prompts_held = held;
}

bool holding_prompts() {
  return prompts_held;
}

std::string take_held_prompt() {
  std::string prompt;
  prompt.swap(held_prompt);
  return prompt;
}

bool read_word(std::string& word, word_kind kind) {
  awaited = kind;
  errno = 0;
  extract_word(std::cin, word);
  check_input();
  if (std::cin.fail()) return false;
  if (watching != nullptr) watching->word_read(kind, word);
  return true;
}

int peek_char() {
  errno = 0;
  const int next = std::cin.peek();
  check_input();
  return next;
}

namespace {

// The end of the last whole line of [data + from, data + to), or from when there is none.
std::size_t last_line_end(const char* data, std::size_t from, std::size_t to) {
  for (std::size_t at = to; at > from; --at) {
    if (data[at - 1] == '\n') return at;
  }
  return from;
}

// The end of the line that begins at data + from and ends before to.
std::size_t line_end(const char* data, std::size_t from, std::size_t to) {
  const void* newline = std::memchr(data + from, '\n', to - from);
  return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1
                            : to;
}

// Nanoseconds from now until the deadline; 0 once it has passed.
long long nanoseconds_until(const timespec& deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left =
      (deadline.tv_sec - now.tv_sec) * 1'000'000'000LL + (deadline.tv_nsec - now.tv_nsec);
  return left > 0 ? left : 0;
}

// Waits until fd has room (fd < 0: for the time alone; a negative time: for as long as it takes),
// with the signal mask set to mask (null: as it is) for the wait only: the ending signals come in
// here and nowhere else. One that comes as the mask opens ends the run in its handler there.
void wait_with_mask(int fd, long long nanoseconds, const sigset_t* mask) {
  sigset_t saved;
  if (mask != nullptr) pthread_sigmask(SIG_SETMASK, mask, &saved);
  pollfd writable{fd, POLLOUT, 0};
  const int ms = nanoseconds < 0 ? -1 : static_cast<int>((nanoseconds + 999'999) / 1'000'000);
  ::poll(&writable, fd >= 0 ? 1 : 0, ms);
  if (mask != nullptr) pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// How long a line too long for the room a reader has left waits between looks at the reader:
// doubled from the first up to the last.
constexpr long long kFirstLookNs = 1'000'000;
constexpr long long kLastLookNs = 16'000'000;

}  // namespace

fd_output_buffer::fd_output_buffer(int fd, std::size_t capacity)
    : fd_(fd), buffer_(capacity), span_(buffer_.data()) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

fd_output_buffer::~fd_output_buffer() {
  drain();
}

void fd_output_buffer::let_signals_end_waits() {
  signals_let_in_ = true;
  // A file or a device takes the bytes without waiting for anyone; a pipe or a socket waits for
  // its reader, and is written without waiting, as far as the room it has. Nothing is opened
  // again, so that this works whoever runs the program and without /proc.
  struct stat status;
  if (::fstat(fd_, &status) != 0) return;
  if (S_ISFIFO(status.st_mode)) {
    sink_ = sink::pipe;
    const int size = ::fcntl(fd_, F_GETPIPE_SZ);
    sink_capacity_ = size > 0 ? static_cast<std::size_t>(size) : PIPE_BUF;
  } else if (S_ISSOCK(status.st_mode)) {
    sink_ = sink::socket;
    int size = 0;
    socklen_t length = sizeof size;
    // The send buffer counts each piece's overhead too: half of it is surely data.
    sink_capacity_ = ::getsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &size, &length) == 0 && size > 0
                         ? static_cast<std::size_t>(size) / 2
                         : PIPE_BUF;
  }
}

bool fd_output_buffer::sink_empty() const {
  int queued = 0;
  if (sink_ == sink::pipe) return ::ioctl(fd_, FIONREAD, &queued) == 0 && queued == 0;
  return ::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued == 0;
}

// A reader that stops must be left holding whole lines. A pipe or a socket whose reader has taken
// everything takes its capacity in one write; one that holds bytes still takes PIPE_BUF bytes
// whole or not at all. So the pieces are whole lines that fit, and a longer line waits until the
// reader has taken everything; a line longer than the pipe can hold grows it, where it may.
std::size_t fd_output_buffer::piece_end(const char* data, std::size_t from, std::size_t to,
                                        std::size_t complete) {
  if (!signals_let_in_ || sink_ == sink::file) return to;
  const bool empty = sink_empty();
  const std::size_t room = empty ? sink_capacity_ : PIPE_BUF;
  if (to - from <= room) return to;
  const std::size_t lines = last_line_end(data, from, std::min(complete, from + room));
  if (lines > from) return lines;
  // No whole line is left (a prompt, or the rest of a line longer than the pipe can hold).
  if (from >= complete) return from + room;
  if (!empty) return from;
  const std::size_t line = line_end(data, from, complete) - from;
  if (line > sink_capacity_ && sink_ == sink::pipe) {
    const int grown =
        ::fcntl(fd_, F_SETPIPE_SZ, static_cast<int>(std::min<std::size_t>(line, INT_MAX)));
    if (grown > 0) sink_capacity_ = static_cast<std::size_t>(grown);
  }
  return from + std::min(line, sink_capacity_);
}

ssize_t fd_output_buffer::write_now(const char* data, std::size_t size) {
  if (sink_ == sink::socket) return ::send(fd_, data, size, MSG_DONTWAIT);
  if (sink_ != sink::pipe) return ::write(fd_, data, size);
  if (nowait_writes_) {
#ifdef RWF_NOWAIT
    iovec piece{const_cast<char*>(data), size};
    const ssize_t written = ::pwritev2(fd_, &piece, 1, -1, RWF_NOWAIT);
    if (written >= 0 || (errno != EOPNOTSUPP && errno != EINVAL && errno != ENOSYS)) return written;
#endif
    nowait_writes_ = false;
  }
  // The pieces fit where there is room, this program being the pipe's one writer: PIPE_BUF bytes
  // once it has any, more only once it is empty.
  pollfd writable{fd_, POLLOUT, 0};
  if (size <= PIPE_BUF && ::poll(&writable, 1, 0) == 0) {
    errno = EAGAIN;
    return -1;
  }
  return ::write(fd_, data, size);
}

void fd_output_buffer::write_pending_lines(const timespec& deadline) {
  if (error_ != 0) return;
  const char* const data = span_.load();
  std::size_t from = written_.load();
  const std::size_t to = complete_.load();
  long long look = kFirstLookNs;
  while (from < to) {
    const std::size_t end = piece_end(data, from, to, to);
    if (end > from) {
      const ssize_t taken = write_now(data + from, end - from);
      if (taken > 0) {
        from += static_cast<std::size_t>(taken);
        written_.store(from);
        continue;
      }
      if (taken < 0 && errno == EINTR) continue;
      if (taken == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return;
    }
    const long long left = nanoseconds_until(deadline);
    if (left == 0) return;
    // Room for the piece, or for a long line the reader taking everything, looked at now and then.
    wait_with_mask(end > from ? fd_ : -1, end > from ? left : std::min(left, look), nullptr);
    look = std::min(2 * look, kLastLookNs);
  }
}

bool fd_output_buffer::hand_on(const char* data, std::size_t size, std::size_t complete) {
  if (error_ != 0) {
    errno = error_;
    return false;
  }
  if (!signals_let_in_) {
    if (write_all(fd_, data, size)) return true;
    error_ = errno;
    return false;
  }
  // The ending signals come in only while a write waits for the reader, so a handler knows
  // exactly what the descriptor has taken.
  const sigset_t ending = ending_signals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  span_.store(data);
  written_.store(0);
  complete_.store(complete);
  std::size_t taken = 0;
  long long look = kFirstLookNs;
  while (taken < size) {
    const std::size_t end = piece_end(data, taken, size, complete);
    if (end == taken) {
      // A line longer than the room left waits for the reader to take everything.
      wait_with_mask(-1, look, &before);
      look = std::min(2 * look, kLastLookNs);
      continue;
    }
    const ssize_t now = write_now(data + taken, end - taken);
    if (now >= 0) {
      taken += static_cast<std::size_t>(now);
      written_.store(taken);
      look = kFirstLookNs;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      wait_with_mask(fd_, -1, &before);
    } else if (errno != EINTR) {
      error_ = errno;
      break;
    }
  }
  complete_.store(0);
  written_.store(0);
  span_.store(buffer_.data());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (error_ == 0) return true;
  errno = error_;
  return false;
}

bool fd_output_buffer::drain() {
  const auto pending = static_cast<std::size_t>(pptr() - pbase());
  if (pending == 0) return true;
  const bool written = hand_on(pbase(), pending, complete_.load());
  complete_.store(0);
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  return written;
}

char* fd_output_buffer::make_room(std::size_t /*n*/) {
  return drain() ? pptr() : nullptr;
}

fd_output_buffer::int_type fd_output_buffer::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize fd_output_buffer::xsputn(const char* s, std::streamsize n) {
  const std::size_t size = static_cast<std::size_t>(n);
  if (size <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }
  // Too big for what is left: hand the buffer on, then keep the text or write it in one go.
  if (!drain()) return 0;
  if (size < buffer_.size()) {
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(n));
    return n;
  }
  const std::size_t last_newline = std::string_view(s, size).rfind('\n');
  const std::size_t complete = last_newline == std::string_view::npos ? 0 : last_newline + 1;
  return hand_on(s, size, complete) ? n : 0;
}

int fd_output_buffer::sync() {
  return drain() ? 0 : -1;
}

fd_input_buffer::fd_input_buffer(int fd, bool flush_before_wait)
    : fd_(fd), flush_before_wait_(flush_before_wait), buffer_(kInputCapacity) {
  setg(buffer_.data(), buffer_.data(), buffer_.data());
}

fd_input_buffer::int_type fd_input_buffer::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  // Nothing buffered: this read may wait for the user, who must see every answer first.
  if (flush_before_wait_) flush_output();
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.data(), buffer_.size());
  } while (got < 0 && (errno == EINTR || ready_after_wait(fd_, POLLIN)));
  if (got < 0) {
    // The stream catches this and turns bad; errno still names the cause.
    const int error = errno;
    std::ios_base::failure failure("read error");
    errno = error;
    throw failure;
  }
  if (got == 0) return traits_type::eof();
  setg(buffer_.data(), buffer_.data(), buffer_.data() + got);
  return traits_type::to_int_type(*gptr());
}

line_input::int_type line_input::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return traits_type::eof();
  flush_output();
  if (!next_line(line_)) {
    ended_ = true;
    return traits_type::eof();
  }
  line_ += '\n';
  setg(line_.data(), line_.data(), line_.data() + line_.size());
  return traits_type::to_int_type(*gptr());
}

console_session::console_session(std::streambuf* input, std::streambuf* output,
                                 std::streambuf* errors)
    : out_(STDOUT_FILENO, kOutputCapacity),
      err_(STDERR_FILENO, kOutputCapacity),
      in_(STDIN_FILENO, true),
      saved_out_(std::cout.rdbuf(output != nullptr ? output : &out_)),
      saved_err_(std::cerr.rdbuf(errors != nullptr ? errors : &err_)),
      saved_in_(std::cin.rdbuf(input != nullptr ? input : &in_)),
      // Reads flush stdout themselves, and only when they have to wait; err_line hands stdout on
      // before its line, and only when something is pending.
      saved_in_tie_(std::cin.tie(nullptr)),
      saved_err_tie_(std::cerr.tie(nullptr)) {
  claim_standard_descriptors();
  word_source = input == nullptr ? &in_ : dynamic_cast<input_buffer*>(input);
  fd_output_buffer* buffered_stdout = nullptr;
  if (output == nullptr) {
    in_place_stdout = &out_;
    flush_each_line = isatty(STDOUT_FILENO) == 1;
    if (!flush_each_line) buffered_stdout = &out_;
  } else {
    // A front end's output_buffer sees each line end; a plain buffer only through a flush.
    in_place_stdout = dynamic_cast<output_buffer*>(output);
    flush_each_line = in_place_stdout == nullptr;
  }
  // A person at a terminal sees each stderr line at once; elsewhere, when stdout is ours too, its
  // lines go out in blocks, and where both lead to one file, in one buffer that keeps their order.
  err_lines = err_path::each_line;
  if (output == nullptr && errors == nullptr && isatty(STDERR_FILENO) != 1) {
    if (same_file(STDOUT_FILENO, STDERR_FILENO)) {
      err_lines = err_path::with_stdout;
    } else {
      err_lines = err_path::buffered;
      buffered_stderr = &err_;
    }
  }
  hand_lines_on_at_signals(buffered_stdout, buffered_stderr);
}

console_session::~console_session() {
  restore_signal_actions();
  in_place_stdout = nullptr;
  word_source = nullptr;
  flush_each_line = false;
  err_lines = err_path::each_line;
  buffered_stderr = nullptr;
  lost_err_line = 0;
  std::cin.tie(saved_in_tie_);
  std::cerr.tie(saved_err_tie_);
  std::cout.rdbuf(saved_out_);
  std::cerr.rdbuf(saved_err_);
  std::cin.rdbuf(saved_in_);
}

int console_session::finish() {
  release_held_prompt();
  flush_output();
  const int lost = lost_err_line != 0 ? lost_err_line : err_.error();
  if (lost == 0) return 0;
  say("cannot write standard error", lost);
  return 1;
}

}  // namespace molvane

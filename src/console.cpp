#include "console.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

// Ends the run: the message goes to stderr in one write, nothing else runs, status 1. Allocates
// nothing, so it also serves when memory has run out.
[[noreturn]] void die(std::string_view message, int error) {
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
  // Buffers are not flushed again on the way out: stdout is what failed, or has been flushed.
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

// Puts text into stdout's buffer; a write that fails on the way ends the run. Straight to the
// buffer: a line is the hot path of a long reaction, and the stream's sentry would only repeat
// the check made here.
void put_output(std::string_view text) {
  const auto size = static_cast<std::streamsize>(text.size());
  if (std::cout.rdbuf()->sputn(text.data(), size) != size) die_on_write_error();
}

// The signals that end a run, whose handler first hands on every whole line of stdout's buffer.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// stdout's buffer while the handler is in place, for the handler to write.
std::atomic<fd_output_buffer*> signalled_stdout{nullptr};

extern "C" void write_lines_and_end(int signal) {
  // A reader gone meanwhile must not turn this signal's status into SIGPIPE's.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, nullptr);
  fd_output_buffer* const out = signalled_stdout.load();
  if (out != nullptr) out->write_pending_lines();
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

// Puts the handler in place for the ending signals, to write out's whole lines first, unless fd is
// a terminal (which gets each line at once). A signal the caller ignores stays ignored.
void hand_lines_on_at_signals(fd_output_buffer* out, int fd) {
  if (isatty(fd) == 1) return;
  out->let_signals_end_waits();
  signalled_stdout.store(out);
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
  signalled_stdout.store(nullptr);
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

}  // namespace

// A person at a terminal sees every line and prompt at once. Otherwise output is buffered and
// handed on before a read of stdin that has to wait (no bytes left in its buffer), before a stderr
// line when some is pending, and at exit, so a reader never waits for output already produced.
void end_line() {
  if (flush_each_line) flush_output();
}

void flush_output() {
  // Straight to the buffer: the stream's flush would add a sentry to every stderr line.
  if (std::cout.rdbuf()->pubsync() != 0 || std::cout.bad()) die_on_write_error();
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
  if (flush_each_line) flush_output();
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

std::streambuf& begin_err_line() {
  release_held_prompt();
  // stdout is asked to hand on only what it holds; a plain buffer cannot tell.
  const bool nothing_pending = in_place_stdout != nullptr && std::cout.rdbuf() == in_place_stdout &&
                               !in_place_stdout->pending();
  if (!nothing_pending) flush_output();
  return *std::cerr.rdbuf();
}

void end_err_line(std::streambuf& errors) {
  // The line goes out in one write; a failed write of stderr is not reported.
  errors.sputc('\n');
  errors.pubsync();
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

// Where the whole lines of [data + from, data + to) that go out in one write end: at most PIPE_BUF
// bytes, which a pipe takes whole or not at all, unless the first line is longer.
std::size_t end_of_lines(const char* data, std::size_t from, std::size_t to) {
  const std::size_t most = std::min(to, from + PIPE_BUF);
  for (std::size_t at = most; at > from; --at) {
    if (data[at - 1] == '\n') return at;
  }
  const void* newline = std::memchr(data + most, '\n', to - most);
  return newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) + 1
                            : to;
}

// Milliseconds since start.
long elapsed_ms(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// How long a handler ending the run waits for a reader to take the lines still pending.
constexpr long kLastLinesWaitMs = 250;

}  // namespace

fd_output_buffer::fd_output_buffer(int fd, std::size_t capacity)
    : fd_(fd), buffer_(capacity), span_(buffer_.data()) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

fd_output_buffer::~fd_output_buffer() {
  drain();
  if (nonblocking_fd_ >= 0) ::close(nonblocking_fd_);
}

void fd_output_buffer::let_signals_end_waits() {
  struct stat status;
  if (::fstat(fd_, &status) != 0) return;
  socket_ = S_ISSOCK(status.st_mode);
  // A file or a device takes the bytes without waiting for anyone. A pipe is opened again, so
  // that this descriptor, and no one else's, is non-blocking; without /proc, writes to it block
  // as before, ending signals held.
  if (!S_ISFIFO(status.st_mode)) return;
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
  nonblocking_fd_ = ::open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  const int capacity = ::fcntl(fd_, F_GETPIPE_SZ);
  pipe_capacity_ = capacity > 0 ? static_cast<std::size_t>(capacity) : 0;
}

// A pipe whose reader stops must hold whole lines, for a handler to end on one: unless it is empty
// and takes them all, it gets pieces of at most PIPE_BUF bytes, which it takes whole or not at all.
std::size_t fd_output_buffer::piece_end(const char* data, std::size_t from, std::size_t to,
                                        std::size_t complete) const {
  if (nonblocking_fd_ < 0) return to;
  int queued = 0;
  if (to - from <= pipe_capacity_ && ::ioctl(fd_, FIONREAD, &queued) == 0 && queued == 0) return to;
  return from < complete ? end_of_lines(data, from, complete) : std::min(to, from + PIPE_BUF);
}

ssize_t fd_output_buffer::write_now(const char* data, std::size_t size) const {
  if (nonblocking_fd_ >= 0) return ::write(nonblocking_fd_, data, size);
  if (socket_) return ::send(fd_, data, size, MSG_DONTWAIT);
  return ::write(fd_, data, size);
}

void fd_output_buffer::write_pending_lines() {
  const char* const data = span_.load();
  std::size_t from = written_.load();
  const std::size_t to = complete_.load();
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (from < to) {
    const ssize_t taken = write_now(data + from, piece_end(data, from, to, to) - from);
    if (taken > 0) {
      from += static_cast<std::size_t>(taken);
      written_.store(from);
      continue;
    }
    if (taken < 0 && errno == EINTR) continue;
    const long left = kLastLinesWaitMs - elapsed_ms(start);
    if (taken == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || left <= 0) return;
    pollfd writable{fd_, POLLOUT, 0};
    ::poll(&writable, 1, static_cast<int>(left));
  }
}

bool fd_output_buffer::hand_on(const char* data, std::size_t size, std::size_t complete) {
  if (signalled_stdout.load() != this) return write_all(fd_, data, size);
  // The ending signals come in only while a write waits for the descriptor, so a handler knows
  // exactly what it has taken.
  sigset_t ending = ending_signals();
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &ending, &before);
  span_.store(data);
  written_.store(0);
  complete_.store(complete);
  std::size_t taken = 0;
  bool written = true;
  while (taken < size) {
    const ssize_t now = write_now(data + taken, piece_end(data, taken, size, complete) - taken);
    if (now >= 0) {
      taken += static_cast<std::size_t>(now);
      written_.store(taken);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A signal that comes in here, or just before the wait, ends the run in its handler.
      pollfd writable{fd_, POLLOUT, 0};
      pthread_sigmask(SIG_SETMASK, &before, nullptr);
      ::poll(&writable, 1, -1);
      pthread_sigmask(SIG_BLOCK, &ending, nullptr);
    } else if (errno != EINTR) {
      written = false;
      break;
    }
  }
  const int error = errno;
  complete_.store(0);
  written_.store(0);
  span_.store(buffer_.data());
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return written;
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
  word_source = input == nullptr ? &in_ : dynamic_cast<input_buffer*>(input);
  if (output == nullptr) {
    in_place_stdout = &out_;
    flush_each_line = isatty(STDOUT_FILENO) == 1;
    hand_lines_on_at_signals(&out_, STDOUT_FILENO);
  } else {
    // A front end's output_buffer sees each line end; a plain buffer only through a flush.
    in_place_stdout = dynamic_cast<output_buffer*>(output);
    flush_each_line = in_place_stdout == nullptr;
  }
}

console_session::~console_session() {
  if (in_place_stdout == &out_) restore_signal_actions();
  in_place_stdout = nullptr;
  word_source = nullptr;
  flush_each_line = false;
  std::cin.tie(saved_in_tie_);
  std::cerr.tie(saved_err_tie_);
  std::cout.rdbuf(saved_out_);
  std::cerr.rdbuf(saved_err_);
  std::cin.rdbuf(saved_in_);
}

int console_session::finish() {
  release_held_prompt();
  flush_output();
  return 0;
}

}  // namespace molvane

#ifndef MOLVANE_CONSOLE_H_
#define MOLVANE_CONSOLE_H_

#include <sys/types.h>

#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iosfwd>
#include <streambuf>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace molvane {

// Writes one line to stdout; every line of the program goes through here.
template <class... Parts>
void out_line(const Parts&... parts);
// Writes a prompt (no newline); it is visible before the program waits for input.
void out_prompt(std::string_view text);
// Writes one line to stderr. At a terminal it goes in one write, after everything already written
// to stdout; elsewhere through a buffer, stdout's own when both lead to the same file, so that
// their lines keep the order a terminal shows. A line stderr cannot take makes the exit status 1.
template <class... Parts>
void err_line(const Parts&... parts);
// Applies the flush policy after a line has been written to stdout.
void end_line();
// Hands everything written so far to stdout, and then stderr's buffered lines; a failed write of
// stdout ends the run with status 1.
void flush_output();
// Hands every finished line on, then ends the run: "molvane: out of memory" on stderr, status 1.
[[noreturn]] void end_out_of_memory();

// What the program reads next; a line editor offers completions that fit it.
enum class word_kind {
  command,       // a command word
  formula,       // input's formula
  count,         // input's count
  removed_name,  // the name remove takes
  react_target,  // react's target
  react_name,    // react's starting chemicals, up to "end"
  topic,         // a help topic
};

// Reads one whitespace-delimited word of the given kind from stdin; false at the end of input. A
// stream that cannot be read (an I/O error, memory running out inside the word) ends the run with
// status 1.
bool read_word(std::string& word, word_kind kind);
// The kind of the word being read, or to be read next.
word_kind awaited_word();

// Told every word read from stdin, with its kind (a line editor's hints follow the dialogue).
class word_watcher {
 public:
  virtual ~word_watcher() = default;
  // A word of the given kind has been read.
  virtual void word_read(word_kind kind, const std::string& word) = 0;
};
// Tells watcher (null for none) every word read from now on.
void watch_words(word_watcher* watcher);

// With a line editor that shows the prompt itself: out_prompt keeps the prompt back for the editor
// to take, and writes it as before when other output comes first, so the screen stays the same.
void hold_prompts(bool held);
// Whether prompts are held back.
bool holding_prompts();
// The prompt kept back since the last read (empty if none), handed over once.
std::string take_held_prompt();
// The next character of stdin without taking it, or EOF; a stream that cannot be read ends the
// run with status 1.
int peek_char();

// stdout's buffer, lines written into it in place; a front end's is never flushed line by line.
class output_buffer : public std::streambuf {
 public:
  // The most bytes room() can offer.
  std::size_t capacity() const { return static_cast<std::size_t>(epptr() - pbase()); }
  // Room for n bytes (at most capacity()), handed on first if short of it; null on failure (errno).
  char* room(std::size_t n) {
    return n <= static_cast<std::size_t>(epptr() - pptr()) ? pptr() : make_room(n);
  }
  // Takes the bytes written into the room up to end.
  void commit(char* end) { pbump(static_cast<int>(end - pptr())); }
  // Whether bytes are waiting to be handed on.
  bool pending() const { return pptr() != pbase(); }
  // The bytes taken so far end on a whole line.
  virtual void line_ended() = 0;

 protected:
  // Hands the buffer on so that n bytes fit; the room, or null (errno set).
  virtual char* make_room(std::size_t n) = 0;
};

// stdout's or stderr's bytes to a descriptor in large blocks; a failed write leaves errno set for
// the console, and nothing more is written after it.
class fd_output_buffer final : public output_buffer {
 public:
  fd_output_buffer(int fd, std::size_t capacity);
  ~fd_output_buffer() override;

  void line_ended() override {
    complete_.store(static_cast<std::size_t>(pptr() - pbase()), std::memory_order_release);
  }
  // From now on, a write that has to wait for a stalled reader lets the ending signals in, and a
  // pipe or a socket is handed whole lines that it takes without waiting.
  void let_signals_end_waits();
  // Writes the whole lines not yet handed on, waiting for the reader until the deadline
  // (CLOCK_MONOTONIC) at most; async-signal-safe.
  void write_pending_lines(const timespec& deadline);
  // Why a write failed (an errno value), or 0.
  int error() const { return error_; }

 protected:
  char* make_room(std::size_t n) override;
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  // What the descriptor leads to, for writes that must not wait.
  enum class sink { file, pipe, socket };

  // Writes the buffered bytes; false if the descriptor refused them.
  bool drain();
  // Writes [data, data + size), whole lines up to complete; false if the descriptor refused them.
  bool hand_on(const char* data, std::size_t size, std::size_t complete);
  // Where the next write of [data + from, data + to) ends, whole lines up to complete, for the
  // descriptor to take it whole without waiting; from when it must wait for the reader to take
  // everything first.
  std::size_t piece_end(const char* data, std::size_t from, std::size_t to, std::size_t complete);
  // Whether the reader of a pipe or a socket has taken every byte handed on.
  bool sink_empty() const;
  // Writes what the descriptor takes now without waiting: a count, or -1 with errno set (EAGAIN
  // when it has no room).
  ssize_t write_now(const char* data, std::size_t size);

  int fd_;
  std::vector<char> buffer_;
  // For a handler: the bytes being handed on (the buffer, or a line too long for it).
  std::atomic<const char*> span_;
  // How many of them the descriptor has taken.
  std::atomic<std::size_t> written_{0};
  // Where the last whole line among them ends.
  std::atomic<std::size_t> complete_{0};
  // Whether the ending signals may come in while a write waits.
  bool signals_let_in_ = false;
  sink sink_ = sink::file;
  // The bytes a pipe or a socket whose reader has taken everything surely takes in one write.
  std::size_t sink_capacity_ = 0;
  // A pipe written with RWF_NOWAIT; where the kernel lacks it, room is looked for before a write.
  bool nowait_writes_ = true;
  // Why a write failed (an errno value), or 0.
  int error_ = 0;
};

// stdin's buffer, whose buffered bytes a word can be taken from in one piece.
class input_buffer : public std::streambuf {
 public:
  // The bytes buffered and not yet taken.
  std::string_view buffered() const { return {gptr(), static_cast<std::size_t>(egptr() - gptr())}; }
  // Takes n of the bytes buffered.
  void take(std::size_t n) { gbump(static_cast<int>(n)); }
};

// Reads a file descriptor in large blocks; a read error makes the stream bad and leaves errno
// set. As stdin's reader it hands stdout's pending output on before a read that has to wait for
// the descriptor, so a reader driving the program sees every answer first, while reads from
// bytes already buffered cost no flush.
class fd_input_buffer : public input_buffer {
 public:
  // flush_before_wait: hand stdout on before each read of the descriptor.
  fd_input_buffer(int fd, bool flush_before_wait);

 protected:
  int_type underflow() override;

 private:
  int fd_;
  bool flush_before_wait_;
  std::vector<char> buffer_;
};

// Standard input taken a line at a time from a front end (a line editor, a page). A read that
// finds no bytes left first hands stdout's output on, so the prompt shows, then asks for the next
// line and gives it to the word reads with its newline. Once no line comes, the input stays ended,
// as a file's end does.
class line_input : public input_buffer {
 protected:
  // The next line, without its newline; false when the input has ended.
  virtual bool next_line(std::string& line) = 0;
  int_type underflow() override;

 private:
  std::string line_;
  bool ended_ = false;
};

// The standard streams of a real run, for as long as it lives: stdout and stderr through
// fd_output_buffer, stdin through fd_input_buffer (or other buffers given to it). stdout is handed
// on line by line when it is a terminal, or a front end's buffer that is no output_buffer. stderr
// is written a line at a time when it is a terminal or a front end's buffer, and otherwise
// buffered: in stdout's buffer when both lead to the same file, else in its own.
class console_session {
 public:
  // Installs buffers under std::cin, std::cout and std::cerr: the ones given, or else our own on
  // the standard descriptors, a closed one taken as /dev/null (stdout as refusing writes).
  explicit console_session(std::streambuf* input = nullptr, std::streambuf* output = nullptr,
                           std::streambuf* errors = nullptr);
  ~console_session();
  console_session(const console_session&) = delete;
  console_session& operator=(const console_session&) = delete;
  // Hands the last output on; returns the exit status: 1 when a line of stderr was lost (said on
  // stderr, where it still takes it), else 0 (a failed write of stdout does not return).
  int finish();

 private:
  fd_output_buffer out_;
  fd_output_buffer err_;
  fd_input_buffer in_;
  std::streambuf* saved_out_;
  std::streambuf* saved_err_;
  std::streambuf* saved_in_;
  std::ostream* saved_in_tie_;
  std::ostream* saved_err_tie_;
};

namespace detail {
// Pieces of a line: text, a character, a whole number, or a double written as an output stream
// writes it by default (six significant digits, general notation).
inline std::string_view piece(std::string_view text) {
  return text;
}
// A string literal's text, whose length is known when compiled, so writing it needs no call.
template <std::size_t N>
struct literal_text {
  const char* text;
  operator std::string_view() const { return {text, N}; }
};
// A character array is a literal: its text is all but its closing NUL.
template <std::size_t N>
literal_text<N - 1> piece(const char (&text)[N]) {
  return {text};
}
inline char piece(char c) {
  return c;
}
template <class T>
requires std::is_arithmetic_v<T> T piece(T value) {
  return value;
}

// The most bytes a piece can take.
inline std::size_t bound(std::string_view text) {
  return text.size();
}
inline std::size_t bound(char) {
  return 1;
}
template <std::size_t N>
std::size_t bound(literal_text<N>) {
  return N;
}
template <class T>
requires std::is_arithmetic_v<T> std::size_t bound(T) {
  return 32;
}

// Writes a double as the stream would into out, which has room for 32 bytes; returns its length.
std::size_t format_double(char* out, double value);

// Writes a piece at at and moves at past it. Most pieces are short: those are copied as two words
// that overlap where the text is shorter than both, with no call, as a line costs a few dozen
// instructions in all.
inline void put(char*& at, std::string_view text) {
  const std::size_t n = text.size();
  const char* const from = text.data();
  if (n >= 8 && n <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(at, &head, 8);
    std::memcpy(at + n - 8, &tail, 8);
  } else if (n >= 4 && n < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(at, &head, 4);
    std::memcpy(at + n - 4, &tail, 4);
  } else if (n > 16) {
    std::memcpy(at, from, n);
  } else {
    for (std::size_t i = 0; i < n; ++i) at[i] = from[i];
  }
  at += n;
}
template <std::size_t N>
void put(char*& at, literal_text<N> text) {
  std::memcpy(at, text.text, N);
  at += N;
}
inline void put(char*& at, char c) {
  *at++ = c;
}
inline void put(char*& at, double value) {
  at += format_double(at, value);
}
template <class T>
requires std::is_integral_v<T>
void put(char*& at, T value) {
  at = std::to_chars(at, at + 32, value).ptr;
}

// Room for n bytes straight in stdout's buffer, when it is an output_buffer with that room and no
// prompt is held back; null otherwise.
char* output_room(std::size_t n);
// Takes the bytes written into the room up to end as a line, then applies the flush policy.
void line_written(char* end);

// The line being assembled where there is no room to write it in place; reused so that writing a
// line allocates nothing.
std::string& line_buffer();
// Writes an assembled line in one piece, then applies the flush policy.
void write_line(const std::string& line);

// Writes the pieces and a newline straight into stdout's buffer when there is room, or else into
// the reused line, which then goes out in one piece.
template <class... Pieces>
void write_pieces(const Pieces&... pieces) {
  const std::size_t most = (std::size_t{1} + ... + bound(pieces));
  char* at = output_room(most);
  std::string* line = nullptr;
  if (at == nullptr) {
    line = &line_buffer();
    line->resize(most);
    at = line->data();
  }
  (put(at, pieces), ...);
  *at++ = '\n';
  if (line == nullptr) {
    line_written(at);
    return;
  }
  line->resize(static_cast<std::size_t>(at - line->data()));
  write_line(*line);
}

// Whether stderr's lines go into stdout's buffer, the two leading to the same file.
bool err_lines_with_stdout();
// Readies a stderr line of at most most bytes, its newline included (at a terminal, stdout's
// pending output is handed on first); returns the buffer its pieces go into.
std::streambuf& begin_err_line(std::size_t most);
// Adds a piece to the stderr line begun.
inline void add(std::streambuf& errors, std::string_view text) {
  errors.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}
inline void add(std::streambuf& errors, char c) {
  errors.sputc(c);
}
template <class T>
requires std::is_arithmetic_v<T>
void add(std::streambuf& errors, T value) {
  char digits[32];
  char* at = digits;
  put(at, value);
  errors.sputn(digits, at - digits);
}
// Ends the stderr line and writes it, or leaves it in stderr's buffer.
void end_err_line(std::streambuf& errors);
}  // namespace detail

template <class... Parts>
void out_line(const Parts&... parts) {
  detail::write_pieces(detail::piece(parts)...);
}

template <class... Parts>
void err_line(const Parts&... parts) {
  if (detail::err_lines_with_stdout()) {
    detail::write_pieces(detail::piece(parts)...);
    return;
  }
  std::streambuf& errors =
      detail::begin_err_line((std::size_t{1} + ... + detail::bound(detail::piece(parts))));
  (detail::add(errors, detail::piece(parts)), ...);
  detail::end_err_line(errors);
}

}  // namespace molvane

#endif  // MOLVANE_CONSOLE_H_

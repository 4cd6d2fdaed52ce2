#include "session_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "descriptors.h"
#include "typed_text.h"

namespace molvane {

namespace {

// A note as a terminal shows it: C0 and C1 controls (but tab) as ^X and <U+XXXX>, so that a
// file cannot drive the terminal.
std::string shown_at_terminal(std::string_view line) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    const auto next = i + 1 < line.size() ? static_cast<unsigned char>(line[i + 1]) : 0;
    if ((byte < 0x20 && byte != '\t') || byte == 0x7f) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {
      shown += "<U+00";
      shown += kHex[next >> 4];
      shown += kHex[next & 0xF];
      shown += '>';
      ++i;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

// Whether text on standard error may be dimmed: a terminal that shows colour.
bool dims_standard_error() {
  const char* term = std::getenv("TERM");
  return isatty(STDERR_FILENO) == 1 && std::getenv("NO_COLOR") == nullptr && term != nullptr &&
         *term != '\0' && std::string_view(term) != "dumb";
}

// The file's bytes, or false with the reason.
bool read_whole_file(const std::string& path, std::string& bytes, std::string& why) {
  const auto cannot = [&](int error) {
    why = "cannot read session file '" + escaped_for_terminal(path) + "': " + std::strerror(error);
    return false;
  };
  const int fd = open_above_standard(path.c_str(), O_RDONLY);
  if (fd < 0) return cannot(errno);
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    return cannot(EISDIR);
  }
  char block[1 << 16];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      ::close(fd);
      return cannot(error);
    }
    if (got == 0) break;
    try {
      bytes.append(block, static_cast<std::size_t>(got));
    } catch (const std::bad_alloc&) {
      ::close(fd);
      why = "cannot read session file '" + escaped_for_terminal(path) +
            "': too big for the memory there is";
      return false;
    }
  }
  ::close(fd);
  return true;
}

// Says where bytes stop being text, by line and byte, counted from 1.
std::string where_text_stops(std::string_view bytes, std::size_t offset) {
  const std::size_t line =
      1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
  return "line " + std::to_string(line) + ", byte " + std::to_string(offset + 1) +
         (bytes[offset] == '\0' ? " is NUL" : " is not UTF-8");
}

}  // namespace

plain_session_display::plain_session_display()
    : waits_(isatty(STDIN_FILENO) == 1),
      echoes_(isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1),
      notes_escaped_(isatty(STDERR_FILENO) == 1),
      notes_dim_(dims_standard_error()) {}

void plain_session_display::show_note(std::string_view line) {
  if (!notes_escaped_) {
    err_line(line);
    return;
  }
  const std::string shown = shown_at_terminal(line);
  err_line(notes_dim_ ? "\x1b[2m" + shown + "\x1b[0m" : shown);
}

bool plain_session_display::wait_at_pause() {
  if (!waits_) return true;
  err_line(kPausePrompt.substr(0, kPausePrompt.size() - 1));
  // The program waits for the user: what it has written is handed on first, stderr's too.
  flush_output();
  // Byte by byte, so that nothing typed after the Enter is taken from the input that follows.
  for (;;) {
    char byte;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (byte == '\n') return true;
  }
}

void plain_session_display::show_typed(std::string prompt, std::string_view line) {
  // Held back until the line's output, or shown with the line at a terminal.
  if (!prompt.empty()) out_prompt(prompt);
  if (echoes_) out_line(line);
}

session_input::session_input(std::string file, session_display& display, input_buffer* rest)
    : file_(std::move(file)),
      lines_(session_lines(file_)),
      display_(display),
      own_rest_(rest == nullptr ? std::make_unique<fd_input_buffer>(STDIN_FILENO, true) : nullptr),
      rest_(rest == nullptr ? own_rest_.get() : rest),
      holds_prompts_(!holding_prompts()) {
  // A note stands before the prompt of the line it precedes, at a terminal and in merged output.
  if (holds_prompts_) hold_prompts(true);
}

session_input::~session_input() {
  if (holds_prompts_ && !file_typed_) hold_prompts(false);
}

bool session_input::type_next_line() {
  std::string prompt = take_held_prompt();
  while (next_ < lines_.size()) {
    const session_line& line = lines_[next_++];
    if (line.kind == session_line_kind::typed) {
      display_.show_typed(std::move(prompt), line.text);
      bytes_.assign(line.text);
      bytes_ += '\n';
      return true;
    }
    display_.show_note(line.text);
    if (line.kind == session_line_kind::pause && !display_.wait_at_pause()) {
      ended_ = true;
      return false;
    }
  }
  // The file is typed: the prompt goes to the input that follows, held back for a line editor.
  file_typed_ = true;
  if (holds_prompts_) hold_prompts(false);
  if (!prompt.empty()) out_prompt(prompt);
  return false;
}

session_input::int_type session_input::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (ended_) return traits_type::eof();
  if (file_typed_ || !type_next_line()) {
    if (ended_) return traits_type::eof();
    // What follows the file, as its own buffer holds it.
    if (traits_type::eq_int_type(rest_->sgetc(), traits_type::eof())) return traits_type::eof();
    bytes_.assign(rest_->buffered());
    rest_->take(bytes_.size());
  }
  setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  return traits_type::to_int_type(*gptr());
}

session_start start_session(const command_line& parsed, session_display& display,
                            input_buffer* rest) {
  session_start start;
  if (parsed.wanted != command_line::request::session) return start;
  if (parsed.session_file_missing) {
    start.refusal = "--session needs a file: molvane --session FILE";
    return start;
  }
  if (parsed.session_files.empty()) return start;
  if (parsed.session_files.size() > 1) {
    start.refusal = "--session is given more than once; give one session file";
    return start;
  }
  const std::string& path = parsed.session_files.front();
  std::string bytes;
  if (!read_whole_file(path, bytes, start.refusal)) return start;
  if (const std::size_t stop = first_non_text_byte(bytes); stop != std::string::npos) {
    start.refusal = "session file '" + escaped_for_terminal(path) + "' is not plain text (" +
                    where_text_stops(bytes, stop) + "); save it as plain text in UTF-8";
    return start;
  }
  start.input = std::make_unique<session_input>(std::move(bytes), display, rest);
  return start;
}

int refuse_to_start(const std::string& why) {
  console_session console;
  err_line("molvane: ", why);
  console.finish();
  return 1;
}

}  // namespace molvane

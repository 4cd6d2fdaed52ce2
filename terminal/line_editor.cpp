#include "line_editor.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <ios>
#include <iterator>
#include <utility>

#include "completion.h"
#include "typed_text.h"

namespace molvane {

namespace {

constexpr int kHistorySize = 1000;

// Set while a line is being typed: by Ctrl-C, by Ctrl-Z, and by the continue after a stop; and the
// number of a signal that ends the program.
volatile std::sig_atomic_t interrupted = 0;
volatile std::sig_atomic_t stop_asked = 0;
volatile std::sig_atomic_t resumed = 0;
volatile std::sig_atomic_t ending = 0;

void note_interrupt(int /*signal*/) {
  interrupted = 1;
}

void note_stop(int /*signal*/) {
  stop_asked = 1;
}

void note_resume(int /*signal*/) {
  resumed = 1;
}

void note_ending(int signal) {
  ending = signal;
}

bool signal_noted() {
  return interrupted != 0 || stop_asked != 0 || resumed != 0 || ending != 0;
}

// The handlers in place while a line is read, for Ctrl-C, Ctrl-Z, the continue after a stop and
// the signals that end the program, which must first give the terminal its mode back; a signal
// the program was started with ignored stays ignored. Without SA_RESTART, each ends a read of the
// terminal, for the reading to act on it.
class reading_signals {
 public:
  reading_signals() {
    interrupted = 0;
    stop_asked = 0;
    resumed = 0;
    ending = 0;
    catch_signal(0, SIGINT, note_interrupt);
    catch_signal(1, SIGTSTP, note_stop);
    catch_signal(2, SIGCONT, note_resume);
    catch_signal(3, SIGTERM, note_ending);
    catch_signal(4, SIGQUIT, note_ending);
    catch_signal(5, SIGHUP, note_ending);
  }
  ~reading_signals() {
    for (std::size_t i = 0; i < std::size(signals_); ++i) {
      if (caught_[i]) sigaction(signals_[i], &saved_[i], nullptr);
    }
  }
  reading_signals(const reading_signals&) = delete;
  reading_signals& operator=(const reading_signals&) = delete;

 private:
  void catch_signal(std::size_t slot, int signal, void (*note)(int)) {
    signals_[slot] = signal;
    caught_[slot] = false;
    if (sigaction(signal, nullptr, &saved_[slot]) != 0 || saved_[slot].sa_handler == SIG_IGN) {
      return;
    }
    struct sigaction noting {};
    noting.sa_handler = note;
    sigemptyset(&noting.sa_mask);
    caught_[slot] = sigaction(signal, &noting, nullptr) == 0;
  }

  int signals_[6];
  struct sigaction saved_[6];
  bool caught_[6];
};

// Typed bytes read and not yet taken by libedit as characters.
typed_decoder typed;

line_editor* editor_of(EditLine* editor) {
  void* data = nullptr;
  el_get(editor, EL_CLIENTDATA, &data);
  return static_cast<line_editor*>(data);
}

// Waits until fd has bytes to read; a non-blocking terminal would otherwise fail the read.
void wait_readable(int fd) {
  pollfd readable{fd, POLLIN, 0};
  while (::poll(&readable, 1, -1) < 0 && errno == EINTR && !signal_noted()) {
  }
}

// Ctrl-Z: the terminal goes back to the mode the shell expects, then the program stops as asked.
void stop_at_the_terminal(EditLine* editor) {
  stop_asked = 0;
  el_set(editor, EL_PREP_TERM, 0);
  struct sigaction stop {};
  struct sigaction noting {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &noting);
  std::raise(SIGTSTP);
  sigaction(SIGTSTP, &noting, nullptr);
}

// After a stop the shell may have set a mode of its own: the editor's is set again (libedit
// takes it up only from its own cooked mode) and the prompt and the line are drawn anew.
void take_the_terminal_back(EditLine* editor) {
  resumed = 0;
  el_set(editor, EL_PREP_TERM, 0);
  el_set(editor, EL_PREP_TERM, 1);
  el_set(editor, EL_REFRESH);
}

// Reads one typed character, decoded by the locale; a byte that is no character there comes as a
// character of its own, so that the line goes on as the bytes typed. Returns 1, 0 at the end of
// input, or -1 with errno set on a read error or Ctrl-C (EINTR).
int read_typed_char(EditLine* editor, wchar_t* character) {
  for (;;) {
    if (typed.next(*character)) return 1;
    if (interrupted != 0 || ending != 0) {
      errno = EINTR;
      return -1;
    }
    if (stop_asked != 0) stop_at_the_terminal(editor);
    if (resumed != 0) take_the_terminal_back(editor);
    char byte;
    const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got == 0) {
      // The bytes of an unfinished character go on before the end.
      typed.finish();
      return typed.next(*character) ? 1 : 0;
    }
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) wait_readable(STDIN_FILENO);
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return -1;
    }
    typed.push(byte);
  }
}

char* prompt_of(EditLine* editor) {
  return const_cast<char*>(editor_of(editor)->prompt().c_str());
}

unsigned char complete_key(EditLine* editor, int /*key*/) {
  return editor_of(editor)->complete();
}

// Ctrl-D: the end of input on an empty line, else deletes the character under the cursor.
unsigned char end_or_delete_key(EditLine* editor, int /*key*/) {
  const LineInfoW* line = el_wline(editor);
  if (line->buffer == line->lastchar) return CC_EOF;
  if (line->cursor == line->lastchar) return CC_REFRESH_BEEP;
  el_cursor(editor, 1);
  el_deletestr(editor, 1);
  return CC_REFRESH;
}

// Reads typed bytes as the terminal's locale encodes them; where none is named (C, POSIX, whose
// ASCII would drop every other byte), as UTF-8.
void use_the_terminal_encoding() {
  const char* chosen = std::setlocale(LC_CTYPE, "");
  const std::string_view name = chosen != nullptr ? chosen : "C";
  if (name == "C" || name == "POSIX") std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

line_editor::line_editor() {
  use_the_terminal_encoding();
  editor_ = el_init("molvane", stdin, stdout, stderr);
  // Wide history, so that a line recalled keeps the bytes it was typed with.
  history_ = history_winit();
  HistEventW event;
  history_w(history_, &event, H_SETSIZE, kHistorySize);
  history_w(history_, &event, H_SETUNIQUE, 1);
  el_set(editor_, EL_CLIENTDATA, this);
  el_set(editor_, EL_EDITOR, "emacs");
  el_set(editor_, EL_PROMPT, prompt_of);
  el_wset(editor_, EL_HIST, history_w, history_);
  el_set(editor_, EL_GETCFN, read_typed_char);
  // Wide names: libedit keeps them as given, where it would copy narrow ones and never free them.
  el_wset(editor_, EL_ADDFN, L"molvane-complete", L"complete the word", complete_key);
  el_wset(editor_, EL_BIND, L"^I", L"molvane-complete", nullptr);
  el_wset(editor_, EL_ADDFN, L"molvane-end-or-delete", L"end the input or delete",
          end_or_delete_key);
  el_wset(editor_, EL_BIND, L"^D", L"molvane-end-or-delete", nullptr);
  const char* term = std::getenv("TERM");
  hints_shown_ = isatty(STDERR_FILENO) == 1;
  dim_hints_ = std::getenv("NO_COLOR") == nullptr && term != nullptr && *term != '\0' &&
               std::string_view(term) != "dumb";
  hold_prompts(true);
}

line_editor::~line_editor() {
  hold_prompts(false);
  el_end(editor_);
  history_wend(history_);
}

void line_editor::session_started(const Molvane::chemical_list& chemicals,
                                  const Molvane::element_map& elements) {
  chemicals_ = &chemicals;
  elements_ = &elements;
}

std::vector<std::string> line_editor::candidates(const std::string& line_before,
                                                 const std::string& partial) const {
  if (chemicals_ == nullptr || elements_ == nullptr) return {};
  return completions(awaited_word(), line_before, partial, *chemicals_, *elements_);
}

unsigned char line_editor::complete() {
  // The line is asked for on every Tab: libedit moves its buffer as the line grows.
  const LineInfoW* line = el_wline(editor_);
  const std::string before = typed_bytes({line->buffer, line->cursor});
  const std::size_t word_start = before.find_last_of(" \t\n") + 1;
  const std::string line_before = before.substr(0, word_start);
  const std::string partial = before.substr(word_start);
  const std::vector<std::string> found = candidates(line_before, partial);
  if (found.empty()) return CC_REFRESH_BEEP;
  std::string common = found.front();
  for (const std::string& candidate : found) {
    const auto differ =
        std::mismatch(common.begin(), common.end(), candidate.begin(), candidate.end());
    common.erase(differ.first, common.end());
  }
  std::string added = common.substr(partial.size());
  if (found.size() == 1 && blank_after(awaited_word(), line_before, common)) added += ' ';
  if (!added.empty()) {
    last_unfinished_.clear();
    return el_winsertstr(editor_, typed_characters(added).c_str()) == 0 ? CC_REFRESH
                                                                        : CC_REFRESH_BEEP;
  }
  if (found.size() == 1) return CC_REFRESH;
  std::string unfinished = typed_bytes({line->buffer, line->lastchar});
  unfinished += '\n' + std::to_string(before.size());
  if (unfinished != last_unfinished_) {
    last_unfinished_ = unfinished;
    return CC_REFRESH_BEEP;
  }
  list(found);
  return CC_REDISPLAY;
}

void line_editor::list(const std::vector<std::string>& candidates) {
  std::vector<std::string> shown;
  std::size_t widest = 0;
  for (const std::string& candidate : candidates) {
    shown.push_back(escaped_for_terminal(candidate));
    widest = std::max(widest, shown.back().size());
  }
  int screen_columns = 80;
  el_get(editor_, EL_GETTC, "co", &screen_columns);
  const std::size_t column_width = widest + 2;
  const std::size_t columns = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::max(screen_columns, 1)) / column_width);
  const std::size_t rows = (shown.size() + columns - 1) / columns;
  std::string text = "\n";
  for (std::size_t row = 0; row < rows; ++row) {
    std::string line;
    for (std::size_t i = row; i < shown.size(); i += rows) {
      if (!line.empty())
        line.resize(((line.size() + column_width - 1) / column_width) * column_width, ' ');
      line += shown[i];
    }
    text += line + '\n';
  }
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

const std::string& line_editor::prompt() const {
  return prompt_;
}

bool line_editor::next_line(std::string& line) {
  prompt_ = prompts_.next(take_held_prompt(), awaited_word());
  std::wstring typed_line;
  if (!edit_line(typed_line)) return false;
  remember(typed_line);
  line = typed_bytes(typed_line);
  return true;
}

bool line_editor::wait_at_pause() {
  prompt_ = kPausePrompt;
  std::wstring ignored;
  return edit_line(ignored);
}

void line_editor::show_typed(std::string prompt, std::string_view line) {
  prompt_ = prompts_.next(std::move(prompt), awaited_word());
  // What the program wrote before stands above the line.
  flush_output();
  std::fputs((prompt_ + escaped_for_terminal(line) + "\n").c_str(), stdout);
  std::fflush(stdout);
  remember(typed_characters(line));
}

bool line_editor::edit_line(std::wstring& line) {
  el_resize(editor_);
  for (;;) {
    int length = 0;
    const wchar_t* characters = nullptr;
    int error = 0;
    bool interrupted_now = false;
    {
      const reading_signals noted;
      errno = 0;
      characters = el_wgets(editor_, &length);
      error = errno;
      interrupted_now = interrupted != 0;
    }
    // libedit has given the terminal its mode back and the signal its action: it ends the run.
    if (ending != 0) std::raise(ending);
    if (characters != nullptr && length > 0) {
      line.assign(characters, static_cast<std::size_t>(length));
      if (line.back() == L'\n') line.pop_back();
      return true;
    }
    if (interrupted_now) {
      discard_line();
      continue;
    }
    if (length == 0) {
      // Ctrl-D: the shell's prompt starts on a line of its own.
      std::fputs("\n", stdout);
      std::fflush(stdout);
      return false;
    }
    // Reported as a read of stdin that failed, with the cause in errno.
    std::ios_base::failure failure("read error");
    errno = error;
    throw failure;
  }
}

void line_editor::discard_line() {
  // A character begun and not finished is discarded with the line.
  typed = typed_decoder();
  // What follows the cursor is shown again so that ^C ends the line as it was typed.
  const LineInfoW* shown = el_wline(editor_);
  const std::string rest = typed_bytes({shown->cursor, shown->lastchar});
  std::fputs((rest + "^C\n").c_str(), stdout);
  std::fflush(stdout);
}

void line_editor::remember(const std::wstring& line) {
  if (line.empty()) return;
  HistEventW event;
  history_w(history_, &event, H_ENTER, line.c_str());
}

void line_editor::write_hint(const std::string& hint) const {
  const std::string shown = escaped_for_terminal(hint);
  err_line(dim_hints_ ? "\x1b[2m" + shown + "\x1b[0m" : shown);
}

void line_editor::show_note(std::string_view line) {
  // Hints are shown only where standard error is a terminal; notes always.
  if (hints_shown_) {
    write_hint(std::string(line));
  } else {
    err_line(line);
  }
}

}  // namespace molvane

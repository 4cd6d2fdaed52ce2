// The program in a browser tab: the same core and main loop, with standard input taken from the
// page's input line, standard output and standard error handed to the page, the list and each
// reaction's formations reported to the page's panel, and the guide's hints and prompts shown
// beside the console, as at a terminal.
#include <emscripten.h>

#include <cstdlib>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "app.h"
#include "chemicals.h"
#include "command_guide.h"
#include "console.h"
#include "panel_report.h"
#include "prompts.h"
#include "session_observers.h"

// The page side, in the page's script: the next line the user enters, given what the rest of a
// command waits for (null when the input is closed; its UTF-8 bytes and their number, so that a
// NUL in it is kept), the bytes the program writes (a view of its memory, which the page copies
// where it keeps them), the panel's data, a hint with the command it proposes, the line that held
// the last command word, and whether the page still wants this run (a restart abandons it) and its
// reports. Their bodies are JavaScript.
// clang-format off
EM_ASYNC_JS(char*, page_next_line, (const char* awaited, int* size), {
  const line = await Module.molvaneNextLine(UTF8ToString(awaited));
  if (line === null) return 0;
  const bytes = new TextEncoder().encode(line);
  const copy = _malloc(Math.max(1, bytes.length));
  HEAPU8.set(bytes, copy);
  HEAP32[size >> 2] = bytes.length;
  return copy;
});
EM_JS(void, page_write, (int stream, const char* data, int size), {
  Module.molvaneWrite(stream, HEAPU8.subarray(data, data + size));
});
EM_JS(void, page_panel, (const char* kind, const char* json), {
  Module.molvanePanel(UTF8ToString(kind), JSON.parse(UTF8ToString(json)));
});
EM_JS(void, page_hint, (const char* hint, int size, const char* command, int command_size), {
  const text = (at, length) => new TextDecoder().decode(HEAPU8.subarray(at, at + length));
  Module.molvaneHint(text(hint, size), text(command, command_size));
});
EM_JS(void, page_command_line, (int line), {
  Module.molvaneCommandLine(line);
});
EM_JS(int, page_abandoned, (), {
  return Module.molvaneAbandoned() ? 1 : 0;
});
EM_JS(int, page_follows_run, (), {
  return Module.molvaneFollow === false ? 0 : 1;
});
// clang-format on

namespace {

// How long the program may run before the page gets a turn (draws what arrived, answers clicks).
// Handing over and drawing cost far more than the program's own work, so turns are rare, yet
// short enough for the page to answer a click at once.
constexpr double kTurnMilliseconds = 200;
// Lines written between two looks at the clock: reading it costs a call into the page.
constexpr int kLinesPerClockCheck = 256;

// Standard output or error: bytes go to the page in large blocks, when the buffer is full, when
// the page gets its turn, when the program waits for input or ends, and (stdout's first) with
// every stderr line, so the two keep their order. Lines are written into the buffer in place, and
// stdout is never handed on line by line.
class page_output : public molvane::output_buffer {
 public:
  // ahead: a stream whose bytes go to the page before this one's (stdout, for stderr).
  page_output(int stream, page_output* ahead) : stream_(stream), ahead_(ahead), buffer_(1 << 20) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  // Passes the buffered bytes to the page.
  void hand_on() {
    if (ahead_ != nullptr) ahead_->hand_on();
    const int pending = static_cast<int>(pptr() - pbase());
    if (pending > 0) page_write(stream_, pbase(), pending);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  // Notes that the page has just had its turn (it gave the program a line).
  void turn_taken() { last_turn_ = emscripten_get_now(); }

  // stdout's lines end here: now and then a look at the clock gives the page its turn.
  void line_ended() override {
    if (++lines_since_clock_check_ < kLinesPerClockCheck) return;
    lines_since_clock_check_ = 0;
    if (emscripten_get_now() - last_turn_ >= kTurnMilliseconds) give_turn();
  }

 protected:
  char* make_room(std::size_t) override {
    hand_on();
    return pptr();
  }
  int_type overflow(int_type c) override {
    hand_on();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  // A flush: before a read waits, before a stderr line, at the end, and after each stderr line.
  int sync() override {
    hand_on();
    return 0;
  }

 private:
  // Hands the output on and lets the page run; a run the page has abandoned ends here.
  void give_turn() {
    hand_on();
    emscripten_sleep(0);
    if (page_abandoned()) emscripten_force_exit(0);
    turn_taken();
  }

  int stream_;
  page_output* ahead_;
  std::vector<char> buffer_;
  double last_turn_ = 0;
  int lines_since_clock_check_ = 0;
};

// Standard input: each line is the next one entered in the page, waited for without blocking the
// page (Asyncify). The output so far goes to the page first, so the prompt shows; the page is told
// what the rest of a command waits for ("react: more names, or end"), as a terminal's prompt says.
class page_input : public molvane::line_input {
 public:
  explicit page_input(page_output& output) : output_(output) {}

  // Lines handed to the program so far.
  int lines_read() const { return lines_read_; }

 protected:
  bool next_line(std::string& line) override {
    output_.hand_on();
    std::string_view awaited = molvane::continuation_prompt(molvane::awaited_word());
    // The page shows it beside its input line, not as a prompt to type after.
    if (awaited.ends_with("> ")) awaited.remove_suffix(2);
    int size = 0;
    char* entered = page_next_line(std::string(awaited).c_str(), &size);
    output_.turn_taken();
    if (entered == nullptr) return false;
    line.assign(entered, static_cast<std::size_t>(size));
    std::free(entered);
    ++lines_read_;
    return true;
  }

 private:
  page_output& output_;
  int lines_read_ = 0;
};

// Hands every word read to the guide and the panel, and tells the page which line held the last
// command word: Undo takes the session back to before that line.
class page_words : public molvane::word_watcher {
 public:
  page_words(const page_input& input, molvane::word_watcher& guide, molvane::word_watcher& panel)
      : input_(input), guide_(guide), panel_(panel) {}

  void word_read(molvane::word_kind kind, const std::string& word) override {
    guide_.word_read(kind, word);
    panel_.word_read(kind, word);
    if (kind != molvane::word_kind::command || input_.lines_read() == told_line_) return;
    told_line_ = input_.lines_read();
    page_command_line(told_line_);
  }

 private:
  const page_input& input_;
  molvane::word_watcher& guide_;
  molvane::word_watcher& panel_;
  int told_line_ = 0;
};

// The panel's reports go to the page's script.
void send_to_panel(const char* kind, const std::string& json) {
  page_panel(kind, json.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  page_output output(1, nullptr);
  page_output errors(2, &output);
  page_input input(output);
  molvane::panel_report panel(send_to_panel);
  // A hint follows the command's output on the page, as stderr's lines do.
  molvane::command_guide guide([&errors](const std::string& hint, const std::string& command) {
    errors.hand_on();
    page_hint(hint.data(), static_cast<int>(hint.size()), command.data(),
              static_cast<int>(command.size()));
  });
  page_words words(input, guide, panel);
  molvane::watch_words(&words);
  molvane::session_observers observers;
  if (page_follows_run()) observers.add(&panel);
  observers.add(&guide);
  molvane::front_end front;
  front.input = &input;
  front.output = &output;
  front.errors = &errors;
  front.observer = observers.combined();
  const int status = molvane::run_program(argc, argv, front);
  molvane::watch_words(nullptr);
  errors.hand_on();
  // A main resumed after waiting for the page does not end the runtime by returning; this does,
  // and tells the page the status.
  emscripten_force_exit(status);
  return status;
}

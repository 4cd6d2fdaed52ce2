// The program in a browser tab: the same core and main loop, with standard input taken from the
// page's input line, standard output and standard error handed to the page, the list and each
// reaction's formations reported to the page's panel, and the guide's hints and prompts shown
// beside the console, as at a terminal.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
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

// The page side, in the page's script: the lines it has ready for the program now, or the next
// ones it waits for (each a block of UTF-8 lines, each ended by a newline, and its size; null
// when none is ready, or when the input is closed), told what the rest of a command waits for;
// the bytes the program writes (a view of its memory, which the page copies what it keeps of),
// where the lines its console shows begin among them, where the echoed lines lie, and how many
// lines before those shown the console will never show; the panel's data, a hint with the
// command it proposes, where the page can read the count of lines read and the line that held the
// last command word, how many lines the console shows, and whether the page still wants this run
// (a restart abandons it) and its reports. Their bodies are JavaScript.
// clang-format off
EM_JS(char*, page_ready_lines, (int* size), {
  const lines = Module.molvaneReadyLines();
  if (lines === null) return 0;
  const copy = _malloc(Math.max(1, lines.length));
  HEAPU8.set(lines, copy);
  HEAP32[size >> 2] = lines.length;
  return copy;
});
EM_ASYNC_JS(char*, page_next_lines, (const char* awaited, int* size), {
  const lines = await Module.molvaneNextLines(UTF8ToString(awaited));
  if (lines === null) return 0;
  const copy = _malloc(Math.max(1, lines.length));
  HEAPU8.set(lines, copy);
  HEAP32[size >> 2] = lines.length;
  return copy;
});
EM_JS(int, page_write, (int stream, const char* data, int size, int shown_from,
                        const std::uint32_t* echoes, int echo_count, double unshown_lines), {
  return Module.molvaneWrite(stream, HEAPU8.subarray(data, data + size), shown_from,
                             HEAPU32.subarray(echoes >> 2, (echoes >> 2) + echo_count),
                             unshown_lines) ? 1 : 0;
});
EM_JS(void, page_panel, (const char* kind, const char* json), {
  Module.molvanePanel(UTF8ToString(kind), JSON.parse(UTF8ToString(json)));
});
EM_JS(void, page_hint, (const char* hint, int size, const char* command, int command_size), {
  const text = (at, length) => new TextDecoder().decode(HEAPU8.subarray(at, at + length));
  Module.molvaneHint(text(hint, size), text(command, command_size));
});
EM_JS(void, page_counts_at, (const int* lines_read, const int* command_line), {
  Module.molvaneCountsAt(lines_read, command_line);
});
EM_JS(int, page_scrollback_lines, (), {
  return Module.molvaneScrollbackLines;
});
EM_JS(int, page_abandoned, (), {
  return Module.molvaneAbandoned() ? 1 : 0;
});
EM_JS(int, page_follows_run, (), {
  return Module.molvaneFollow === false ? 0 : 1;
});
// clang-format on

namespace molvane::web {

// How long the program may run before the page gets a turn (draws what arrived, answers clicks).
// Handing over and drawing cost far more than the program's own work, so turns are rare, yet
// short enough for the page to answer a click at once.
constexpr double kTurnMilliseconds = 200;
// Lines written between two looks at the clock: reading it costs a call into the page.
constexpr int kLinesPerClockCheck = 256;
// stdout's buffer. Once the page keeps only what its console shows, a full buffer keeps only its
// last lines, in its first half at most, and counts the lines it lets go.
constexpr std::size_t kOutputBytes = 4 << 20;

// The newlines in [begin, end), eight bytes at a time.
std::size_t count_newlines(const char* begin, const char* end) {
  std::size_t count = 0;
  while (begin != end && reinterpret_cast<std::uintptr_t>(begin) % 8 != 0)
    count += *begin++ == '\n';
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighs = 0x8080808080808080;
  for (; end - begin >= 8; begin += 8) {
    std::uint64_t word;
    std::memcpy(&word, begin, 8);
    // The high bit of each byte of found is set where the byte is a newline.
    const std::uint64_t t = word ^ (kOnes * '\n');
    const std::uint64_t found = ~(((t & ~kHighs) + ~kHighs) | t | ~kHighs);
    count += static_cast<std::size_t>(__builtin_popcountll(found));
  }
  while (begin != end) count += *begin++ == '\n';
  return count;
}

// Where the text after the nth newline from the end of [begin, end) starts; null if it has fewer.
const char* after_last_newlines(const char* begin, const char* end, std::size_t n) {
  for (const char* at = end; at != begin;) {
    --at;
    if (*at == '\n' && --n == 0) return at + 1;
  }
  return nullptr;
}

// The panel's reports, the list's at most once per turn of the page: a command only notes that
// the list may have changed, and the list is reported when the page is next asked for lines or
// gets its turn, or at once after the command that ends the run. A reaction's report goes at once.
class panel_follower : public molvane::session_observer {
 public:
  explicit panel_follower(molvane::panel_report& panel) : panel_(panel) {}

  // Reports the list, if a command may have changed it since the last report.
  void catch_up() {
    if (chemicals_ == nullptr) return;
    panel_.command_done(*chemicals_);
    chemicals_ = nullptr;
  }
  // The command being carried out ends the run.
  void run_ends() { run_ends_ = true; }
  // A react's names, which the panel keeps.
  void word_read(molvane::word_kind kind, const std::string& word) { panel_.word_read(kind, word); }

  void session_started(const Molvane::chemical_list& chemicals,
                       const Molvane::element_map& elements) override {
    panel_.session_started(chemicals, elements);
  }
  void command_done(const Molvane::chemical_list& chemicals) override {
    chemicals_ = &chemicals;
    if (run_ends_ || std::cin.fail()) catch_up();
  }
  void reaction_started(const std::string& target) override { panel_.reaction_started(target); }
  void reaction_list_built(const Molvane::chemical_list& working) override {
    panel_.reaction_list_built(working);
  }
  void formed(const molvane::formation& step) override { panel_.formed(step); }
  void reaction_ended(const molvane::reaction_outcome& outcome) override {
    panel_.reaction_ended(outcome);
  }

 private:
  molvane::panel_report& panel_;
  // The list as the last command left it, not reported yet; null when reported.
  const Molvane::chemical_list* chemicals_ = nullptr;
  bool run_ends_ = false;
};

// Standard output or error: bytes go to the page in large blocks, when the buffer is full, when
// the page gets its turn, when the program waits for input or ends, and (stdout's first) with
// every stderr line, so the two keep their order. Lines are written into the buffer in place, and
// stdout is never handed on line by line. stdout's buffer also holds the lines read, echoed where
// the program took them, and says where they are.
class page_output : public molvane::output_buffer {
 public:
  // ahead: a stream whose bytes go to the page before this one's (stdout, for stderr).
  // shown_lines: how many lines the page's console shows. panel: brought up to date before the
  // page gets a turn (null for none).
  page_output(int stream, page_output* ahead, std::size_t shown_lines, panel_follower* panel)
      : stream_(stream),
        ahead_(ahead),
        shown_lines_(shown_lines),
        panel_(panel),
        buffer_(kOutputBytes) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  // Passes the buffered bytes to the page, saying where the lines its console shows begin.
  void hand_on() {
    if (ahead_ != nullptr) ahead_->hand_on();
    const int pending = static_cast<int>(pptr() - pbase());
    if (pending > 0 || dropped_lines_ > 0) {
      const char* shown = after_last_newlines(pbase(), pptr(), shown_lines_);
      if (shown == nullptr) shown = pbase();
      const std::size_t unshown = dropped_lines_ + count_newlines(pbase(), shown);
      whole_ =
          page_write(stream_, pbase(), pending, static_cast<int>(shown - pbase()), echoes_.data(),
                     static_cast<int>(echoes_.size()), static_cast<double>(unshown));
    }
    dropped_lines_ = 0;
    echoes_.clear();
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

  // Writes a line read, with its newline, where the page shows it as typed.
  void echo(std::string_view line) {
    const std::size_t size = line.size() + 1;
    if (size > capacity()) {
      // Too long to buffer: it goes on by itself.
      hand_on();
      echoes_ = {0, static_cast<std::uint32_t>(size)};
      std::string whole(line);
      whole += '\n';
      whole_ = page_write(stream_, whole.data(), static_cast<int>(size), 0, echoes_.data(), 2, 0);
      echoes_.clear();
      return;
    }
    char* at = room(size);
    std::memcpy(at, line.data(), line.size());
    at[line.size()] = '\n';
    const auto begin = static_cast<std::uint32_t>(at - pbase());
    echoes_.push_back(begin);
    echoes_.push_back(begin + static_cast<std::uint32_t>(size));
    commit(at + size);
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
  char* make_room(std::size_t n) override {
    if (whole_ || !keep_last_lines()) hand_on();
    // What is kept may still leave too little room.
    if (static_cast<std::size_t>(epptr() - pptr()) < n) hand_on();
    return pptr();
  }
  int_type overflow(int_type c) override {
    make_room(1);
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
  // Keeps only the buffer's last shown_lines_ lines, counting the ones let go; false (nothing let
  // go) when those lines fill more than half the buffer.
  bool keep_last_lines() {
    const char* const cut = after_last_newlines(pbase(), pptr(), shown_lines_);
    if (cut == nullptr || pptr() - cut > (epptr() - pbase()) / 2) return false;
    dropped_lines_ += count_newlines(pbase(), cut);
    const auto gone = static_cast<std::uint32_t>(cut - pbase());
    // Echoed lines let go are forgotten, and one cut through keeps its end.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < echoes_.size(); i += 2) {
      if (echoes_[i + 1] <= gone) continue;
      echoes_[kept++] = echoes_[i] > gone ? echoes_[i] - gone : 0;
      echoes_[kept++] = echoes_[i + 1] - gone;
    }
    echoes_.resize(kept);
    const std::size_t size = static_cast<std::size_t>(pptr() - cut);
    std::memmove(buffer_.data(), cut, size);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    pbump(static_cast<int>(size));
    return true;
  }

  // Hands the output on and lets the page run; a run the page has abandoned ends here.
  void give_turn() {
    if (panel_ != nullptr) panel_->catch_up();
    hand_on();
    emscripten_sleep(0);
    if (page_abandoned()) emscripten_force_exit(0);
    turn_taken();
  }

  int stream_;
  page_output* ahead_;
  std::size_t shown_lines_;
  panel_follower* panel_;
  std::vector<char> buffer_;
  // Where the echoed lines in the buffer begin and end, in pairs.
  std::vector<std::uint32_t> echoes_;
  // Lines let go since the last hand-on.
  std::size_t dropped_lines_ = 0;
  // The page keeps every byte (it said so at the last hand-on); otherwise only its console's.
  bool whole_ = true;
  double last_turn_ = 0;
  int lines_since_clock_check_ = 0;
};

// Standard input: the lines the page has ready are taken at once, as a block, and each is echoed
// where the program reads it; when none is ready, the output so far goes to the page first, so
// the prompt shows, and the next lines are waited for without blocking the page (Asyncify). The
// page is told what the rest of a command waits for ("react: more names, or end"), as a
// terminal's prompt says, and can read how many lines the program took.
class page_input : public molvane::input_buffer {
 public:
  // panel: brought up to date before the page is asked for lines (null for none).
  page_input(page_output& output, panel_follower* panel) : output_(output), panel_(panel) {}

  // Lines handed to the program so far.
  const int& lines_read() const { return lines_read_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (ended_) return traits_type::eof();
    if (next_ == block_.size() && !take_block(false) && !take_block(true)) {
      ended_ = true;
      return traits_type::eof();
    }
    // The block's next line, with its newline.
    const std::size_t begin = next_;
    next_ = block_.find('\n', begin) + 1;
    output_.echo(std::string_view(block_).substr(begin, next_ - begin - 1));
    ++lines_read_;
    setg(block_.data() + begin, block_.data() + begin, block_.data() + next_);
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Takes the lines the page has ready now, or (wait) waits for the next ones; false when there
  // are none (the input is closed, when waited for).
  bool take_block(bool wait) {
    if (panel_ != nullptr) panel_->catch_up();
    int size = 0;
    char* lines = nullptr;
    if (!wait) {
      lines = page_ready_lines(&size);
    } else {
      output_.hand_on();
      std::string_view awaited = molvane::continuation_prompt(molvane::awaited_word());
      // The page shows it beside its input line, not as a prompt to type after.
      if (awaited.ends_with("> ")) awaited.remove_suffix(2);
      lines = page_next_lines(std::string(awaited).c_str(), &size);
      output_.turn_taken();
    }
    if (lines == nullptr) return false;
    block_.assign(lines, static_cast<std::size_t>(size));
    std::free(lines);
    next_ = 0;
    return true;
  }

  page_output& output_;
  panel_follower* panel_;
  std::string block_;
  std::size_t next_ = 0;
  bool ended_ = false;
  int lines_read_ = 0;
};

// Hands every word read to the guide and the panel, keeps the line that held the last command
// word where the page reads it (Undo takes the session back to before that line) beside the count
// of lines read, and tells the panel when the command ends the run.
class page_words : public molvane::word_watcher {
 public:
  page_words(const page_input& input, molvane::word_watcher& guide, panel_follower* panel)
      : input_(input), guide_(guide), panel_(panel) {
    page_counts_at(&input.lines_read(), &command_line_);
  }

  void word_read(molvane::word_kind kind, const std::string& word) override {
    guide_.word_read(kind, word);
    if (panel_ != nullptr) panel_->word_read(kind, word);
    if (kind != molvane::word_kind::command) return;
    command_line_ = input_.lines_read();
    if (panel_ != nullptr && molvane::command_for(word) == molvane::command::quit) {
      panel_->run_ends();
    }
  }

 private:
  const page_input& input_;
  molvane::word_watcher& guide_;
  panel_follower* panel_;
  int command_line_ = 0;
};

// The panel's reports go to the page's script.
void send_to_panel(const char* kind, const std::string& json) {
  page_panel(kind, json.c_str());
}

}  // namespace molvane::web

// When memory runs out where nothing catches it, the page calls this: every finished line goes
// on, then "molvane: out of memory" and status 1, as the program ends natively.
extern "C" EMSCRIPTEN_KEEPALIVE void page_out_of_memory() {
  molvane::end_out_of_memory();
}

int main(int argc, char** argv) {
  using namespace molvane::web;
  const auto shown_lines = static_cast<std::size_t>(page_scrollback_lines());
  molvane::panel_report panel(send_to_panel);
  panel_follower follower(panel);
  panel_follower* const followed = page_follows_run() ? &follower : nullptr;
  page_output output(1, nullptr, shown_lines, followed);
  page_output errors(2, &output, shown_lines, followed);
  page_input input(output, followed);
  // A hint follows the command's output on the page, as stderr's lines do.
  molvane::command_guide guide([&errors](const std::string& hint, const std::string& command) {
    errors.hand_on();
    page_hint(hint.data(), static_cast<int>(hint.size()), command.data(),
              static_cast<int>(command.size()));
  });
  page_words words(input, guide, followed);
  molvane::watch_words(&words);
  molvane::session_observers observers;
  observers.add(followed);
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

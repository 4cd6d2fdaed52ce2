// The program in a browser tab: the same core and main loop, with standard input taken from the
// page's input line, standard output and standard error handed to the page, and the list and each
// reaction's formations reported to the page's panel.
#include <emscripten.h>

#include <cstdlib>
#include <deque>
#include <streambuf>
#include <string>
#include <vector>

#include "app.h"
#include "chemicals.h"
#include "console.h"

// The page side, in the page's script: the next line the user enters (null when the input is
// closed), the bytes the program writes, and the panel's data. Their bodies are JavaScript.
// clang-format off
EM_ASYNC_JS(char*, page_next_line, (), {
  const line = await Module.molvaneNextLine();
  if (line === null) return 0;
  return allocateUTF8(line);
});
EM_JS(void, page_write, (int stream, const char* data, int size), {
  Module.molvaneWrite(stream, HEAPU8.slice(data, data + size));
});
EM_JS(void, page_panel, (const char* kind, const char* json), {
  Module.molvanePanel(UTF8ToString(kind), JSON.parse(UTF8ToString(json)));
});
// clang-format on

namespace {

// Standard input: each line is the next one entered in the page, waited for without blocking the
// page (Asyncify).
class page_input : public molvane::line_input {
 protected:
  bool next_line(std::string& line) override {
    char* entered = page_next_line();
    if (entered == nullptr) return false;
    line = entered;
    std::free(entered);
    return true;
  }
};

// Standard output or error: bytes go to the page in blocks. While the program runs without
// reading (a long reaction), the page gets its turn every few milliseconds, so it stays
// responsive and shows the output as it comes.
class page_output : public std::streambuf {
 public:
  explicit page_output(int stream) : stream_(stream), buffer_(1 << 16) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

 protected:
  int_type overflow(int_type c) override {
    hand_on();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override {
    hand_on();
    return 0;
  }

 private:
  void hand_on() {
    const int pending = static_cast<int>(pptr() - pbase());
    if (pending > 0) page_write(stream_, pbase(), pending);
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    const double now = emscripten_get_now();
    if (now - last_turn_ > 30) {
      emscripten_sleep(0);
      last_turn_ = emscripten_get_now();
    }
  }

  int stream_;
  std::vector<char> buffer_;
  double last_turn_ = 0;
};

// Text as a JSON string.
std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      quoted += "\\u00";
      quoted += kHex[(c >> 4) & 0xf];
      quoted += kHex[c & 0xf];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// The panel's data: the list after every command (as show lists it, the first 200 entries and how
// many there are), and each reaction's formations. A reaction of
// millions of formations keeps its first and last steps and their total.
class page_panel_observer : public molvane::session_observer {
 public:
  void command_done(const molvane::Molvane::chemical_list& chemicals) override {
    std::string json = "{\"entries\":[";
    std::size_t listed = 0;
    std::size_t named = 0;
    // The entries show lists: a name and a count of at least 1.
    for (auto p = chemicals.front_live(); p != nullptr; p = chemicals.next_live(p)) {
      const molvane::chemical_view c = chemicals.at(p);
      if (c.count < 1) continue;
      ++named;
      if (listed == kMaxListed) continue;
      if (listed++ > 0) json += ',';
      json += "{\"name\":" + json_string(c.name) + ",\"count\":" + std::to_string(c.count) + "}";
    }
    json += "],\"named\":" + std::to_string(named) + "}";
    page_panel("list", json.c_str());
  }
  void reaction_started(const std::string& target) override {
    target_ = target;
    first_steps_.clear();
    last_steps_.clear();
    total_ = 0;
  }
  void formed(const molvane::formation& f) override {
    ++total_;
    std::string step = "{\"n\":" + std::to_string(total_) + ",\"pass\":" + json_string(f.pass) +
                       ",\"first\":" + json_string(std::string(f.first.name)) +
                       ",\"partner\":" + json_string(std::string(f.partner.name)) +
                       ",\"product\":" + json_string(std::string(f.product.name)) + "}";
    if (first_steps_.size() < kKeptSteps) {
      first_steps_.push_back(std::move(step));
      return;
    }
    if (last_steps_.size() == kKeptSteps) last_steps_.pop_front();
    last_steps_.push_back(std::move(step));
  }
  void reaction_ended(const molvane::reaction_outcome& outcome) override {
    const bool reached = outcome.reached;
    std::string json = "{\"target\":" + json_string(target_) +
                       ",\"reached\":" + (reached ? "true" : "false") +
                       ",\"total\":" + std::to_string(total_) + ",\"steps\":[";
    bool first = true;
    auto append = [&](const std::string& step) {
      if (!first) json += ',';
      json += step;
      first = false;
    };
    for (const std::string& step : first_steps_) append(step);
    for (const std::string& step : last_steps_) append(step);
    json += "]}";
    page_panel("reaction", json.c_str());
  }

 private:
  static constexpr std::size_t kMaxListed = 200;
  static constexpr std::size_t kKeptSteps = 100;

  std::string target_;
  std::vector<std::string> first_steps_;
  std::deque<std::string> last_steps_;
  long long total_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  page_input input;
  page_output output(1);
  page_output errors(2);
  page_panel_observer panel;
  molvane::front_end front;
  front.input = &input;
  front.output = &output;
  front.errors = &errors;
  front.observer = &panel;
  const int status = molvane::run_program(argc, argv, front);
  // A main resumed after waiting for the page does not end the runtime by returning; this does,
  // and tells the page the status.
  emscripten_force_exit(status);
  return status;
}

// The program in a browser tab: the same core and main loop, with standard input taken from the
// page's input line, standard output and standard error handed to the page, and the list and each
// reaction's formations reported to the page's panel.
#include <emscripten.h>

#include <cstdlib>
#include <streambuf>
#include <string>
#include <vector>

#include "app.h"
#include "chemicals.h"
#include "console.h"
#include "panel_report.h"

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

// The panel's reports go to the page's script.
void send_to_panel(const char* kind, const std::string& json) {
  page_panel(kind, json.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  page_input input;
  page_output output(1);
  page_output errors(2);
  molvane::panel_report panel(send_to_panel);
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

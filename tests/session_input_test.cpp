#include "session_input.h"

#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

// Logs what the session asks of its display, beside the words the program reads.
class recording_display : public session_display {
 public:
  recording_display(std::vector<std::string>& log, bool goes_on) : log_(log), goes_on_(goes_on) {}
  void show_note(std::string_view line) override { log_.push_back("note " + std::string(line)); }
  bool wait_at_pause() override {
    log_.push_back("pause");
    return goes_on_;
  }
  void show_typed(std::string prompt, std::string_view line) override {
    log_.push_back("typed [" + prompt + "] " + std::string(line));
  }

 private:
  std::vector<std::string>& log_;
  bool goes_on_;
};

// What standard input holds after the file, in a front end's buffer.
class string_input : public input_buffer {
 public:
  explicit string_input(std::string text) : text_(std::move(text)) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 private:
  std::string text_;
};

class session_input_test : public console_test {
 protected:
  void TearDown() override {
    hold_prompts(false);
    take_held_prompt();
    console_test::TearDown();
  }
  // Reads every word, a prompt before each, logging them.
  void read_all(session_input& session) {
    std::cin.rdbuf(&session);
    std::string word;
    for (;;) {
      out_prompt("> ");
      if (!read_word(word, word_kind::command)) break;
      log.push_back("word " + word);
    }
  }
  std::vector<std::string> log;
};

TEST_F(session_input_test, NotesStandWhereTheyAreAndTheRestFollowsTheFile) {
  recording_display display(log, true);
  string_input rest("exit\n");
  session_input session("# a\ninput H\n#? b\n\nshow\r\n# c\n", display, &rest);
  read_all(session);
  const std::vector<std::string> expected = {
      "note # a",
      "typed [> ] input H",
      "word input",
      "word H",
      "note #? b",
      "pause",
      // The blank line takes the prompt, as a blank line typed does: no word, no new prompt.
      "typed [> ] ",
      "typed [] show",
      "word show",
      "note # c",
      "word exit",
  };
  EXPECT_EQ(log, expected);
  // The display took each prompt of the file's lines; the three after it (the file's end, exit
  // and the end of input) are written, no longer held back.
  EXPECT_EQ(printed(), "> > > ");
  EXPECT_FALSE(holding_prompts());
}

TEST_F(session_input_test, InputEndsWhereAPauseIsNotGoneOnFrom) {
  recording_display display(log, false);
  string_input rest("exit\n");
  session_input session("input H\n#? b\nshow\n", display, &rest);
  read_all(session);
  const std::vector<std::string> expected = {"typed [> ] input H", "word input", "word H",
                                             "note #? b", "pause"};
  EXPECT_EQ(log, expected);
  EXPECT_EQ(rest.buffered(), "exit\n");
}

TEST_F(session_input_test, PromptsHeldForALineEditorStayHeldForIt) {
  hold_prompts(true);
  recording_display display(log, true);
  string_input rest("");
  session_input session("show\n", display, &rest);
  read_all(session);
  EXPECT_TRUE(holding_prompts());
  // The prompt of the read that met the end of the file waits for the editor.
  EXPECT_EQ(take_held_prompt(), "> ");
  EXPECT_EQ(printed(), "");
}

}  // namespace
}  // namespace molvane::testing

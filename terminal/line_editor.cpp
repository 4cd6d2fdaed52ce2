#include "line_editor.h"

// libedit's readline-compatible interface; it needs stdio declared first.
#include <editline/readline.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "completion.h"
#include "console.h"

namespace molvane {

namespace {

// The editor that answers completion; readline's callbacks carry no pointer of their own, so it is
// reached through the one simulator, whose observer it is.
const line_editor* completing_editor() {
  return sim != nullptr ? dynamic_cast<const line_editor*>(sim->observer) : nullptr;
}

// The matches of one completion, handed out one by one to readline.
std::vector<std::string> matches;

char* next_match(const char* /*text*/, int state) {
  static std::size_t next = 0;
  if (state == 0) next = 0;
  if (next >= matches.size()) return nullptr;
  return strdup(matches[next++].c_str());
}

char** complete(const char* text, int start, int /*end*/) {
  // Only our own words: never fall back to file names.
  rl_attempted_completion_over = 1;
  const line_editor* editor = completing_editor();
  if (editor == nullptr) return nullptr;
  matches = editor->candidates(std::string(rl_line_buffer, static_cast<std::size_t>(start)), text);
  if (matches.empty()) return nullptr;
  return rl_completion_matches(text, next_match);
}

}  // namespace

line_editor::line_editor() {
  rl_readline_name = const_cast<char*>("molvane");
  // Words are separated by white space alone, as the program reads them.
  rl_basic_word_break_characters = const_cast<char*>(" \t\n");
  rl_attempted_completion_function = complete;
  using_history();
  hold_prompts(true);
}

line_editor::~line_editor() {
  hold_prompts(false);
  clear_history();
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

bool line_editor::next_line(std::string& line) {
  // Ctrl-D on an empty line makes readline return null: the end of the input.
  char* read = readline(take_held_prompt().c_str());
  if (read == nullptr) return false;
  line = read;
  std::free(read);
  remember(line);
  return true;
}

void line_editor::remember(const std::string& line) {
  if (line.empty() || line == last_remembered_) return;
  add_history(line.c_str());
  last_remembered_ = line;
}

}  // namespace molvane

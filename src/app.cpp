/*
 * Turns the command line into either a single answer or a session of commands read word by word.
 * run_program parses the arguments, opens the console on the front end's streams, and for a
 * session publishes its Molvane through the global sim before entering main_loop. Each turn of
 * that loop reads a word, has process_menu_choice look it up in the command table and run it, then
 * tells the observer. The chemical list and element table belong to main_loop and are lent by
 * reference to the commands, which read their own arguments from the same input.
 */
#include "app.h"

#include <iostream>
#include <new>
#include <sstream>
#include <vector>

#include "build_info.h"
#include "console.h"
#include "typed_text.h"

namespace molvane {

namespace {

// One keyword of the command table. Several rows may name the same command, which is how "delete"
// and "remove" run the same code.
struct command_row {
  const char* keyword;
  // True when the word only has to begin with the keyword; false when it must equal it.
  bool prefix;
  command named;
};

// Tried in this order; the first row that fits decides.
constexpr command_row kCommandTable[] = {
    {"input", true, command::input},   {"show", false, command::show},
    {"react", true, command::react},   {"clear", false, command::clear},
    {"remove", true, command::remove}, {"delete", true, command::remove},
    {"exit", false, command::quit},    {"quit", false, command::quit},
    {"help", true, command::help},     {"info", true, command::help},
};

// One entry of the detailed help. The topic is compared whole and case-sensitively, so "help
// inputs" finds nothing although "inputs" works as a command.
struct help_topic {
  const char* topic;
  const char* usage;
  const char* summary;
};

// command_words promises that each command keyword is also a help topic, so a new row in
// kCommandTable needs one here as well. A synonym repeats its twin's usage text: "help delete"
// describes "remove".
constexpr help_topic kHelpTopics[] = {
    {"show", "\"show\"", "- displays the chemicals in the chemial list"},
    {"react", "\"react\" <chemical_name> <chemical_list> \"end\"",
     "- react chemicals in the chemical list"},
    {"input", "\"input\" <chemical_name> <number_of_chemicals>",
     "- input chemicals into the chemical list"},
    {"clear", "\"clear\"", "- clear the chemical list"},
    {"remove", "\"remove\" <chemical>", "- remove a chemiacl from this list"},
    {"delete", "\"remove\" <chemical>", "- remove a chemiacl from this list"},
    {"exit", "\"exit\"", "- exit out of this program"},
    {"quit", "\"exit\"", "- exit out of this program"},
    {"help", "\"help\" [ <command> ]", "- show documentation for a command"},
    {"info", "\"help\" [ <command> ]", "- show documentation for a command"},
};

// Shown by help without a topic. It is a list of its own, not built from kCommandTable, and leaves
// out the synonyms "delete" and "info".
constexpr const char* kHelpSummary[] = {
    "input -- input chemicals.",
    "show -- show chemicals in the list.",
    "react -- react chemcials.",
    "clear -- clear the chemical list.",
    "remove -- remove a chemical from the list.",
    "exit -- exit this program.",
    "quit -- quit this program.",
    "help -- show help information.",
};

void write_banner() {
  out_line(">>>Molvane");
  out_line("Version: ", MOLVANE_VERSION);
  out_line("Program Author: ", kAuthorCredit);
  out_line("Email: ", kEmailCredit);
  out_line("Web Site: ", kWebSiteCredit);
  out_line("Build Date: ", normalise_build_date(kBuildDate), ", ", kBuildTime);
  out_line();
  out_line("Please type \"help\" to see the molvane command listing...");
  out_line("Please type \"exit\" to exit this program...");
  out_line();
}

// Printed as it stands, one array entry to a line. The options named here are the ones
// parse_command_line recognises by exact text, so a change to either belongs in both.
constexpr const char* kUsage[] = {
    "Usage: molvane [-noprompt] [--explain] [--session FILE] [--help] [--version]",
    "Simulate simple chemical bonding: enter chemicals as formulas with a quantity, list and",
    "remove them, and react them towards a target chemical; every step is traced.",
    "",
    "Commands are read as words from standard input, typed or piped in; type \"help\" in a",
    "session for the list of commands.",
    "",
    "  -noprompt   do not write the \"molvane> \" prompt (for sessions piped in)",
    "  --explain   explain each reaction on standard error: every formation with the",
    "              electronegativities, their difference d and its band, then the outcome",
    "  --session FILE",
    "              type FILE's lines into the session first, then go on with standard",
    "              input; a line that begins with # is a note, shown on standard error",
    "              and never typed, and one that begins with #? waits for Enter at a",
    "              terminal",
    "  --help      show this help and exit",
    "  --version   show the version and exit",
    "",
    "The element table is elements.csv in the working directory, or else the one installed",
    "with the program (../share/molvane/elements.csv from the folder the program is in).",
    "",
    "In a browser: open ../share/molvane/molvane.html from there, when it is installed.",
    "Full documentation: man molvane",
};

void write_usage() {
  for (const char* line : kUsage) out_line(line);
}

void write_version() {
  out_line("molvane ", MOLVANE_VERSION);
  out_line("License MIT: <https://opensource.org/licenses/MIT>");
}

// Walks the listed entries from the front until the position is null; with none listed, just the
// two heading lines appear.
void show(const Molvane::chemical_list& chemicals) {
  out_line("chemical list:");
  out_line("name\tcount");
  for (auto p = chemicals.front_listed(); p != nullptr; p = chemicals.next_listed(p)) {
    const chemical_view c = chemicals.at(p);
    out_line(c.name, '\t', c.count);
  }
}

// Takes the name from the command input and erases the entry found under it without looking at its
// count, unlike a bonding pass, which takes one unit at a time.
void remove(Molvane::chemical_list& chemicals) {
  std::string name;
  read_word(name, word_kind::removed_name);
  const auto found = chemicals.find(name);
  if (found == nullptr) {
    out_line("chemcial not found...");
    return;
  }
  chemicals.erase(found);
}

void help() {
  // A topic follows only on the same line: the command word must end in a blank or a tab.
  const int next = peek_char();
  // Stays empty when the command word ends its line, and that selects the summary. Reading a word
  // regardless would take the next line's command as the topic: "help" followed by "show" on the
  // next line must list the commands and then run show.
  std::string topic;
  if (next == ' ' || next == '\t') read_word(topic, word_kind::topic);
  if (topic.empty()) {
    out_line();
    for (const char* line : kHelpSummary) out_line(line);
    out_line();
    return;
  }
  for (const help_topic& entry : kHelpTopics) {
    if (topic == entry.topic) {
      out_line(entry.usage);
      out_line(entry.summary);
      return;
    }
  }
  out_line("unknown command: ", topic);
}

}  // namespace

command_line parse_command_line(int argc, const char* const* argv) {
  command_line parsed;
  for (int i = 0; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "-noprompt") {
      parsed.noprompt = true;
    } else if (i == 0) {
      // Entry 0 is skipped after the -noprompt test but before the others, so the program's name
      // can switch the prompt off yet is never reported as an ignored argument.
      continue;
    } else if (argument == "--explain") {
      parsed.explain = true;
    } else if (argument == "--session") {
      // The next argument is taken as the file whatever it looks like, and ++i keeps it from being
      // parsed again: "--session --help" names a file called "--help" and still asks for a
      // session.
      if (i + 1 < argc) {
        parsed.session_files.emplace_back(argv[++i]);
      } else {
        parsed.session_file_missing = true;
      }
    } else if (argument == "--help" || argument == "--version") {
      // Once one of the two has been seen, wanted is no longer session and a later one changes
      // nothing: "--version --help" shows the version. The later one is not added to ignored
      // either.
      if (parsed.wanted == command_line::request::session) {
        parsed.wanted =
            argument == "--help" ? command_line::request::help : command_line::request::version;
      }
    } else {
      parsed.ignored.emplace_back(argument);
    }
  }
  return parsed;
}

int run_program(int argc, char** argv, const front_end& front) {
  const command_line parsed = parse_command_line(argc, argv);
  // Opened before anything is written, so that usage, version and warnings also reach the front
  // end's streams. Its finish() supplies the exit status on each return path.
  console_session console(front.input, front.output, front.errors);
  switch (parsed.wanted) {
    case command_line::request::help:
      write_usage();
      return console.finish();
    case command_line::request::version:
      write_version();
      return console.finish();
    case command_line::request::session:
      break;
  }
  for (const std::string& argument : parsed.ignored) {
    err_line("molvane: warning: ignoring argument '", escaped_for_terminal(argument),
             "' (see molvane --help)");
  }
  Molvane simulator;
  simulator.observer = front.observer;
  // The bonding passes reach the simulator through this pointer, to draw chemical numbers and find
  // the observer, so it must be set before the loop starts. It points to a local object and is
  // cleared before this function returns.
  sim = &simulator;
  try {
    simulator.main_loop(parsed.noprompt);
  } catch (const std::bad_alloc&) {
    // The lists are gone with the loop, so there is memory enough to say so.
    end_out_of_memory();
  }
  const int status = console.finish();
  sim = nullptr;
  return status;
}

command command_for(const std::string& word) {
  // An empty word names no command and is passed over silently; without this test it would fit no
  // row and be answered as a bad choice.
  if (word.empty()) return command::none;
  for (const command_row& row : kCommandTable) {
    const std::string_view keyword = row.keyword;
    // A prefix row compares just the keyword's length: "inputs" fits "input" by its first five
    // characters, while the shorter "in" does not. Other rows need equality, so "shows" is a bad
    // choice.
    const bool fits = row.prefix ? word.compare(0, keyword.size(), keyword) == 0 : word == keyword;
    if (fits) return row.named;
  }
  return command::bad_choice;
}

// The views point at the table's string literals, so they stay valid after the vector is gone.
std::vector<std::string_view> command_words() {
  std::vector<std::string_view> words;
  for (const command_row& row : kCommandTable) words.push_back(row.keyword);
  return words;
}

std::string normalise_build_date(std::string_view date) {
  std::istringstream words{std::string(date)};
  std::string word;
  std::string joined;
  // Extraction skips each run of whitespace, and a blank is added only once something has been
  // joined: "Mar  8 2018" grows as "Mar", "Mar 8", "Mar 8 2018", with no blank at either end.
  while (words >> word) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

void Molvane::main_loop(bool noprompt) {
  chemical_list chemicals;
  element_map elements;
  bool quit_flag = false;
  write_banner();
  // Whatever happens while loading, the banner has been handed on.
  flush_output();
  init_element_map(elements);
  // Told after the element table is set up and before the first prompt, so the observer never sees
  // a command before the session it belongs to.
  if (observer != nullptr) observer->session_started(chemicals, elements);
  for (;;) {
    if (!noprompt) out_prompt("molvane> ");
    std::string word;
    read_word(word, word_kind::command);
    process_menu_choice(chemicals, word, quit_flag, elements);
    // Told after every turn, including an empty word, a bad choice and the quitting command,
    // because the loop's end is tested afterwards.
    if (observer != nullptr) observer->command_done(chemicals);
    // A command's own reads may have met the end of input too.
    if (quit_flag || std::cin.fail()) break;
  }
}

void Molvane::process_menu_choice(chemical_list& chemicals, const std::string& choice,
                                  bool& quit_flag, element_map& elements) {
  switch (command_for(choice)) {
    case command::input:
      input(chemicals, elements);
      break;
    case command::show:
      show(chemicals);
      break;
    case command::react:
      react(chemicals, elements);
      break;
    case command::clear:
      chemicals.clear();
      out_line("list cleared...");
      break;
    case command::remove:
      remove(chemicals);
      break;
    case command::quit:
      // Only raises the flag; main_loop leaves after it has reported this command to the observer.
      quit_flag = true;
      break;
    case command::help:
      help();
      break;
    case command::none:
      break;
    case command::bad_choice:
      out_line("*** bad menu choice...");
      out_line("enter  character to continue...");
      break;
  }
}

}  // namespace molvane

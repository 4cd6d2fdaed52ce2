/*
 * Drives the interpreter, the date and argument helpers and the console loop from outside,
 * comparing exact text, record numbers and list contents. The fixture tests share one simulator
 * within a test: stdin is fed first, then a command word is passed in, then the captured output
 * and the list are compared. The last test does without the fixture and puts its own stream
 * buffers under cout, cerr and cin, so that the order of writes and reads can be seen in one
 * string.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using app_test = console_test;

// Chemicals and elements each count from 1, so the element built between the two chemicals leaves
// no gap in the chemicals' numbers.
TEST_F(app_test, RecordsDrawNumbersFromTwoIndependentCounters) {
  Molvane::chemical first_chemical;
  Molvane::element first_element;
  Molvane::chemical second_chemical;
  EXPECT_EQ(first_chemical.id, 1);
  EXPECT_EQ(first_element.id, 1);
  EXPECT_EQ(second_chemical.id, 2);

  // Copies keep the number of their source and draw none.
  Molvane::chemical copy = first_chemical;
  EXPECT_EQ(copy.id, 1);
  Molvane::chemical_list list = make_list({{"H2", 1, 2.2}, {"O2", 1, 3.4}});
  // Read after make_list, which draws numbers of its own, so that only the copy of the list is
  // measured.
  const std::int32_t counter = simulator.next_chemical_id;
  Molvane::chemical_list list_copy = list;
  EXPECT_EQ(ids_of(list_copy), ids_of(list));
  EXPECT_EQ(simulator.next_chemical_id, counter);

  // Assigning a newly built record gives the target a fresh number.
  copy = Molvane::chemical();
  // The counter holds the last number drawn, not the next one to give out: the temporary takes
  // counter + 1, and the assignment carries that number over along with the empty name and the
  // zero count.
  EXPECT_EQ(copy.id, counter + 1);
  EXPECT_EQ(copy.name, "");
  EXPECT_EQ(copy.count, 0);
}

TEST_F(app_test, CountersWrapInsteadOfOverflowing) {
  // As the last number drawn, this is the largest 32-bit value, so the very next record has to
  // step past it.
  simulator.next_chemical_id = 2147483647;
  Molvane::chemical c;
  // Written as a subtraction because 2147483648 does not fit a 32-bit int, so its negation would
  // start from a wider literal.
  EXPECT_EQ(c.id, -2147483647 - 1);
}

// H takes number 1 and is cleared away. O must then get 2, where a counter restarted by the clear
// would give 1 again.
TEST_F(app_test, ClearKeepsTheNumbering) {
  Molvane::chemical_list list;
  Molvane::element_map elements;
  bool quit = false;
  feed("H 1 clear");
  simulator.process_menu_choice(list, "input", quit, elements);
  simulator.process_menu_choice(list, "clear", quit, elements);
  feed("O 1");
  simulator.process_menu_choice(list, "input", quit, elements);
  EXPECT_EQ(ids_of(list), std::vector<std::int32_t>{2});
}

// The compiler's __DATE__ pads a day below 10 with a blank, as in the first case. Blanks at either
// end vanish altogether instead of shrinking to one, and an empty date stays empty.
TEST(BuildDate, RunsOfBlanksShrinkToOne) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Mar  8 2018", "Mar 8 2018"},
      {"Dec 16 2026", "Dec 16 2026"},
      {"  Jan  1  2000 ", "Jan 1 2000"},
      {"", ""},
  };
  for (const auto& [date, expected] : cases)
    EXPECT_EQ(normalise_build_date(date), expected) << date;
}

// The rows also fix how argv[0] is treated: a --help there is passed over, so the --version after
// it wins, and it is not reported as ignored, yet a -noprompt there still counts. Words must match
// whole and in case, so --version=1 and -NOPROMPT end up among the ignored ones.
TEST(CommandLine, FirstOfHelpAndVersionDecidesAndOtherArgumentsAreIgnored) {
  using request = command_line::request;
  struct argument_case {
    // Handed over as it stands, program name included. The empty row gives an argument count of 0,
    // where data() may be a null pointer that must not be read.
    std::vector<const char*> argv;
    request wanted;
    bool noprompt;
    // Unknown arguments in the order given, without argv[0].
    std::vector<std::string> ignored;
  };
  const std::vector<argument_case> cases = {
      {{"molvane"}, request::session, false, {}},
      {{}, request::session, false, {}},
      {{"molvane", "-noprompt"}, request::session, true, {}},
      {{"-noprompt"}, request::session, true, {}},
      {{"molvane", "x", "-noprompt"}, request::session, true, {"x"}},
      {{"molvane", "--noprompt", "-NOPROMPT", "-noprompts", "--", "-"},
       request::session,
       false,
       {"--noprompt", "-NOPROMPT", "-noprompts", "--", "-"}},
      {{"molvane", "session.txt", "--help"}, request::help, false, {"session.txt"}},
      {{"--help", "--version"}, request::version, false, {}},
      {{"molvane", "--version", "--help"}, request::version, false, {}},
      {{"molvane", "-noprompt", "--help", "--version"}, request::help, true, {}},
      {{"molvane", "--Help", "-help", "--version=1"},
       request::session,
       false,
       {"--Help", "-help", "--version=1"}},
  };
  for (const argument_case& c : cases) {
    const command_line parsed = parse_command_line(static_cast<int>(c.argv.size()), c.argv.data());
    // The leading :: is needed: inside molvane::testing a plain testing:: would name this
    // namespace and not GoogleTest's.
    const std::string shown = ::testing::PrintToString(c.argv);
    EXPECT_EQ(parsed.wanted, c.wanted) << shown;
    EXPECT_EQ(parsed.noprompt, c.noprompt) << shown;
    EXPECT_EQ(parsed.ignored, c.ignored) << shown;
  }
  const char* explained[] = {"molvane", "--explain", "--Explain", "-explain"};
  // The count is written by hand and must match the array, which has no null pointer at its end.
  const command_line with_explain = parse_command_line(4, explained);
  EXPECT_TRUE(with_explain.explain);
  EXPECT_EQ(with_explain.ignored, (std::vector<std::string>{"--Explain", "-explain"}));
  // The same array with a count of 1: the --explain in it lies beyond the count and must not be
  // seen.
  EXPECT_FALSE(parse_command_line(1, explained).explain);
}

// One command word with what stdin holds after it, and what the interpreter writes.
struct dialogue_case {
  std::string word;
  // Starts right behind the command word, so a leading blank or newline belongs to the case.
  std::string rest;
  std::string expected;
  bool quits;
};

// The rows separate words that must match exactly (show, clear, exit, quit) from those that need
// only begin the word: helpme, information, removeall and deleted still reach their commands.
// After help, a newline straight behind the word or the end of input gives the summary, while a
// blank makes it look for a topic, even on the next line, as in the row with two blanks, a newline
// and remove.
TEST_F(app_test, InterpreterAnswersEveryCommandWord) {
  // Compared byte for byte, spelling included, so a change to the program's wording has to be made
  // here as well.
  const std::string summary =
      "\ninput -- input chemicals.\nshow -- show chemicals in the list.\n"
      "react -- react chemcials.\nclear -- clear the chemical list.\n"
      "remove -- remove a chemical from the list.\nexit -- exit this program.\n"
      "quit -- quit this program.\nhelp -- show help information.\n\n";
  const std::string bad = "*** bad menu choice...\nenter  character to continue...\n";
  const std::string listing = "chemical list:\nname\tcount\n";
  const std::vector<dialogue_case> cases = {
      {"show", "", listing, false},
      {"showX", "", bad, false},
      {"Show", "", bad, false},
      {"clear", "", "list cleared...\n", false},
      {"clearall", "", bad, false},
      {"exit", "", "", true},
      {"quit", "", "", true},
      {"exits", "", bad, false},
      {"EXIT", "", bad, false},
      {"", "", "", false},
      {"help", "\nshow", summary, false},
      {"help", "", summary, false},
      {"helpme", " show", "\"show\"\n- displays the chemicals in the chemial list\n", false},
      {"info", "\tquit", "\"exit\"\n- exit out of this program\n", false},
      {"help", " delete", "\"remove\" <chemical>\n- remove a chemiacl from this list\n", false},
      {"help", " info", "\"help\" [ <command> ]\n- show documentation for a command\n", false},
      {"help", " react",
       "\"react\" <chemical_name> <chemical_list> \"end\"\n- react chemicals in the chemical "
       "list\n",
       false},
      {"help", " input",
       "\"input\" <chemical_name> <number_of_chemicals>\n- input chemicals into the chemical "
       "list\n",
       false},
      {"help", " clear", "\"clear\"\n- clear the chemical list\n", false},
      {"help", " Show", "unknown command: Show\n", false},
      {"help", "  \nremove", "\"remove\" <chemical>\n- remove a chemiacl from this list\n", false},
      {"removeall", " H2O", "chemcial not found...\n", false},
      {"deleted", "", "chemcial not found...\n", false},
      {"information", "", summary, false},
  };
  for (const dialogue_case& c : cases) {
    Molvane::chemical_list list;
    Molvane::element_map elements;
    bool quit = false;
    feed(c.rest);
    // Drops what earlier cases printed, so printed() below holds the answer to this one word.
    forget_output();
    simulator.process_menu_choice(list, c.word, quit, elements);
    EXPECT_EQ(printed(), c.expected) << "word: " << c.word;
    EXPECT_EQ(quit, c.quits) << "word: " << c.word;
  }
}

// The word left over stays in stdin, where the next read takes it; here the test reads it itself.
TEST_F(app_test, HelpLeavesWordsAfterTheTopicUnread) {
  Molvane::chemical_list list;
  Molvane::element_map elements;
  bool quit = false;
  feed(" show extra\n");
  simulator.process_menu_choice(list, "help", quit, elements);
  std::string next;
  std::cin >> next;
  EXPECT_EQ(next, "extra");
}

// Three of the five entries are held back: a count of 0, a count of -2 and a missing name. They
// are only hidden, so the size stays 5.
TEST_F(app_test, ShowListsOnlyNamedEntriesWithAPositiveCount) {
  Molvane::chemical_list list =
      make_list({{"CO2", 3, 0}, {"H2O", 0, 0}, {"ClH", -2, 0}, {"", 4, 0}, {"O2", 1, 0}});
  Molvane::element_map elements;
  bool quit = false;
  simulator.process_menu_choice(list, "show", quit, elements);
  EXPECT_EQ(printed(), "chemical list:\nname\tcount\nCO2\t3\nO2\t1\n");
  EXPECT_EQ(list.size(), 5u);
}

// The three names are taken one per command. The first H2O goes, then ClNa although its count is
// 0, and OH2 finds nothing because remove does not reorder the typed name, even with an H2O still
// listed. Successful removals print nothing, hence the single line.
TEST_F(app_test, RemoveTakesOnlyTheFirstExactMatch) {
  Molvane::chemical_list list = make_list({{"H2O", 1, 0}, {"ClNa", 0, 0}, {"H2O", 2, 0}});
  // Taken before the removals, as it is what tells the surviving H2O from the one removed.
  const std::int32_t later_id = ids_of(list)[2];
  Molvane::element_map elements;
  bool quit = false;
  feed("H2O ClNa OH2");
  simulator.process_menu_choice(list, "remove", quit, elements);
  simulator.process_menu_choice(list, "delete", quit, elements);
  simulator.process_menu_choice(list, "remove", quit, elements);
  EXPECT_EQ(printed(), "chemcial not found...\n");
  EXPECT_EQ(ids_of(list), std::vector<std::int32_t>{later_id});
}

// A model of stdout and stderr sharing one pipe: stdout's bytes reach the pipe only when flushed,
// stderr's at once, and every read of stdin is marked where it happens.
class shared_pipe {
 public:
  // No put area is set, so what the stream writes arrives through overflow or xsputn and waits in
  // pending_ until a flush calls sync.
  class buffered_out : public std::streambuf {
   public:
    explicit buffered_out(std::string& pipe) : pipe_(pipe) {}

   protected:
    int_type overflow(int_type c) override {
      if (c != traits_type::eof()) pending_ += traits_type::to_char_type(c);
      // Returning eof would mean failure and set badbit on the stream, so even an eof argument is
      // answered with another value.
      return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
      pending_.append(s, static_cast<std::size_t>(n));
      return n;
    }
    int sync() override {
      // Moved and then cleared, so a second flush does not write the same bytes again.
      pipe_ += pending_;
      pending_.clear();
      return 0;
    }

   private:
    std::string& pipe_;
    std::string pending_;
  };

  // With no put area and no xsputn of its own, the inherited xsputn passes text through overflow
  // character by character, so it reaches the pipe at once.
  class direct_out : public std::streambuf {
   public:
    explicit direct_out(std::string& pipe) : pipe_(pipe) {}

   protected:
    int_type overflow(int_type c) override {
      if (c != traits_type::eof()) pipe_ += traits_type::to_char_type(c);
      return traits_type::not_eof(c);
    }

   private:
    std::string& pipe_;
  };

  // Serves one line per read and marks the read in the pipe.
  class line_source : public std::streambuf {
   public:
    // Each line must hold at least one character, since underflow returns the first one, and must
    // bring its own newline, as none is added.
    line_source(std::string& pipe, std::vector<std::string> lines)
        : pipe_(pipe), lines_(std::move(lines)) {}

   protected:
    // Called when the characters of the last line are used up. The mark is written before the line
    // is handed over, so it stands after whatever was in the pipe when the read began. The end of
    // input leaves no mark and is reported again on each further call.
    int_type underflow() override {
      if (next_ == lines_.size()) return traits_type::eof();
      pipe_ += "[read]";
      // Kept in a member because the get area set below points into it until the next read.
      current_ = lines_[next_++];
      setg(current_.data(), current_.data(), current_.data() + current_.size());
      return traits_type::to_int_type(current_[0]);
    }

   private:
    std::string& pipe_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    std::string current_;
  };

  std::string pipe;
};

TEST(OutputOrder, StdoutReachesThePipeBeforeEveryReadAndEveryStderrLine) {
  // In a folder without an element table, wherever the tests run from.
  const std::filesystem::path saved_dir = std::filesystem::current_path();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "molvane_output_order";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  Molvane simulator;
  // Points at a local object, so it is set back to null before that object goes.
  sim = &simulator;
  shared_pipe shared;
  shared_pipe::buffered_out out(shared.pipe);
  shared_pipe::direct_out err(shared.pipe);
  // No line holds a word that quits, so the loop has to stop at the end of input. The first line
  // serves both the name and the count, so both of its prompts follow a single mark.
  shared_pipe::line_source in(shared.pipe, {"input H 1\n", "react H H Xe end\n", "show\n"});
  std::streambuf* saved_out = std::cout.rdbuf(&out);
  std::streambuf* saved_err = std::cerr.rdbuf(&err);
  std::streambuf* saved_in = std::cin.rdbuf(&in);

  simulator.main_loop(true);
  // Brings over anything still waiting in the buffer before the pipe is compared.
  std::cout.flush();

  // The three buffers are locals, so the streams must get their own back before this function
  // ends; cout is still flushed at program exit.
  std::cout.rdbuf(saved_out);
  std::cerr.rdbuf(saved_err);
  std::cin.rdbuf(saved_in);
  std::cin.clear();
  sim = nullptr;
  // The folder is left before it is deleted, as some systems refuse to remove the current one.
  std::filesystem::current_path(saved_dir);
  std::filesystem::remove_all(dir);

  const std::string& pipe = shared.pipe;
  // Every prompt and line produced before a read is in the pipe before the read mark.
  EXPECT_NE(
      pipe.find("exit this program...\n\nmolvane: warning: no elements.csv in the working "
                "directory or the installed data; every electronegativity is 0\n[read]please "
                "enter a chemical...\n"
                "ex: CO2 for carbon dioxide...\ninput> please enter the number of them you "
                "have...\nintpu> add_chem(H)\n[read]enter a chemical list to react.\n"
                "the chemicals should be seperated by white space.\n"
                "type \"end\" to quit the loop.\n*** the chemical: \"Xe\" was not found in the "
                "chemical list.\nfound chemical...\nnum_reactions=0\n1 chemical reactions.\n"
                "[read]chemical list:\nname\tcount\nH\t1\n"),
      std::string::npos)
      << pipe;
}

}  // namespace
}  // namespace molvane::testing

/*
 * Checks how quoted CSV text is split into rows and how an element table is loaded from those
 * rows. The first tests feed the same texts to a stream reader and to a splitter that takes
 * blocks, and hold both to the same rows. The later ones run in a scratch directory, where a test
 * can write an elements.csv, run the loader through the fixture's simulator and compare the table,
 * the id counter or the printed text. The working directory belongs to the whole process, so it is
 * changed in set-up and put back in tear-down. The id counter runs on from one load to the next
 * within a test.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"

namespace molvane::testing {
namespace {

using rows = std::vector<std::vector<std::string>>;

// Reads rows until the stream fails; the last row is the one that came with the failure.
rows read_all(const std::string& text) {
  std::istringstream in(text);
  rows result;
  std::vector<std::string> row;
  // The test comes after the read, so even empty text gives one row, and the row of the failing
  // read is kept.
  do {
    // Both arguments are std types, so argument-dependent lookup would not search csv_reader; the
    // operator has to be named in full.
    csv_reader::operator>>(in, row);
    result.push_back(row);
  } while (in);
  return result;
}

TEST(CsvReader, FieldsExistOnlyWhereAQuoteClosesThem) {
  // Text outside quotes is not lost at a comma but carried into the next field that a quote
  // closes: in "a"b,"c" the b joins c to give bc. In "a",b no quote follows, so b vanishes at the
  // line end. The trailing {} in most cases is the read that fails after the last newline; text
  // without a final newline has no such extra row.
  const std::vector<std::pair<std::string, rows>> cases = {
      {"\"a\",\"b\",\"c\"\n", {{"a", "b", "c"}, {}}},
      {"a,b,c\n", {{}, {}}},
      {"\"a\"b,\"c\"\n", {{"a", "bc"}, {}}},
      {"\"a\",b\n", {{"a"}, {}}},
      {"\"x\"\"y\"\n", {{"x\"y"}, {}}},
      {"\"\",\"b\"\n", {{"", "b"}, {}}},
      {"\"\"\"a\"\n", {{"\"a"}, {}}},
      {"\"a,b\",\"c\nd\"\n", {{"a,b", "c\nd"}, {}}},
      {"\"a\",\"b\"", {{"a", "b"}}},
      {"\"a\",\"b", {{"a"}}},
      {"\"a\",\"b\"\r\n\"c\"\r\n", {{"a", "b"}, {"c"}, {}}},
      {"\"a\r\"\n", {{"a\r"}, {}}},
      {"\n\"a\"\n", {{}, {"a"}, {}}},
      {"", {{}}},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_all(text), expected) << text;
}

// The rows of text split out of blocks of the given size, the last one that came with the end.
rows split_all(const std::string& text, std::size_t block_size) {
  csv_reader::row_splitter splitter;
  rows result;
  // The block size must be above 0, or the loop would never advance. substr shortens the last
  // block to what is left.
  for (std::size_t at = 0; at < text.size(); at += block_size) {
    // One block can complete several rows or none, so the rows are drained until null before the
    // next block goes in. Each row is copied out through the pointer at once.
    splitter.take(std::string_view(text).substr(at, block_size));
    while (const std::vector<std::string>* row = splitter.next_row()) result.push_back(*row);
  }
  // finish gives the row still open at the end, empty if there is none, which matches the failing
  // read that read_all keeps.
  result.push_back(splitter.finish());
  return result;
}

TEST(CsvReader, BlocksGiveTheRowsTheStreamGives) {
  // Texts of the bytes that matter, every one up to five bytes long and random longer ones, each
  // split at every block size: a quote at a block's end, inside quotes or outside, included.
  const std::string bytes = {'"', ',', '\n', '\r', 'a', '\0'};
  std::vector<std::string> texts = {""};
  // The list grows while it is walked, each text spawning six longer ones, so texts come in order
  // of length and the walk stops at the first of five bytes: 1 + 6 + 36 + 216 + 1296 + 7776 = 9331
  // texts. Indexing is needed because push_back may move the elements.
  for (std::size_t first = 0; first < texts.size() && texts[first].size() < 5; ++first) {
    for (const char byte : bytes) texts.push_back(texts[first] + byte);
  }
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) {
    std::string text(random() % 40, ' ');
    for (char& byte : text) byte = bytes[random() % bytes.size()];
    texts.push_back(text);
  }
  // 140,003 bytes, far longer than the other texts. The half-size block of 70,002 bytes ends one
  // byte after the opening quote.
  texts.push_back(std::string(70000, 'x') + "\"" + std::string(70000, 'y') + "\"\n");
  for (const std::string& text : texts) {
    const rows expected = read_all(text);
    // Half the text plus one, and one more than the text, so that it comes as a single block.
    // Adding 1 keeps both sizes above 0 for the empty text, for which the loop below adds nothing.
    std::vector<std::size_t> sizes = {text.size() / 2 + 1, text.size() + 1};
    for (std::size_t size = 1; size <= std::min<std::size_t>(text.size(), 64); ++size) {
      sizes.push_back(size);
    }
    for (const std::size_t size : sizes) {
      // Stops at the first mismatch, since one fault could otherwise be reported for thousands of
      // texts and sizes.
      ASSERT_EQ(split_all(text, size), expected)
          << ::testing::PrintToString(text) << " in " << size;
    }
  }
}

TEST(CsvReader, EmptyLineKeepsTheStreamGoodAndAFailedStreamEmptiesTheRow) {
  std::istringstream in("\n");
  // The stale entry shows that a read replaces the row's old content instead of appending to it.
  std::vector<std::string> row = {"stale"};
  EXPECT_TRUE(csv_reader::operator>>(in, row).good());
  EXPECT_TRUE(row.empty());
  in.setstate(std::ios::failbit);
  row = {"stale"};
  csv_reader::operator>>(in, row);
  EXPECT_TRUE(row.empty());
}

TEST(CsvReader, MapRowKeepsLastIndexAndOlderKeys) {
  csv_reader::column_map columns = {{"old", 7}};
  // x stands at 0 and 2 and the later index wins; old is not in this header and keeps its 7.
  csv_reader::map_row({"x", "y", "x"}, columns);
  EXPECT_EQ(columns, (csv_reader::column_map{{"old", 7}, {"x", 2}, {"y", 1}}));
  csv_reader::map_row({}, columns);
  EXPECT_EQ(columns.size(), 3u);
}

// Runs the loader in a scratch working directory holding the given elements.csv text.
class loader_test : public console_test {
 protected:
  // The old directory is saved before the change, since TearDown can only return to what was noted
  // here. The test's name in the path keeps the tests of this fixture apart.
  void SetUp() override {
    console_test::SetUp();
    saved_dir_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("molvane_loader_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The process leaves the scratch directory before it is deleted, and the base class is torn
    // down last, in the reverse order of SetUp.
    std::filesystem::current_path(saved_dir_);
    std::filesystem::remove_all(dir_);
    console_test::TearDown();
  }
  Molvane::element_map load(const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // loader opens the file. Binary mode keeps CRLF as written, and an earlier file is
    // overwritten.
    std::ofstream("elements.csv", std::ios::binary) << text;
    Molvane::element_map elements;
    simulator.init_element_map(elements);
    return elements;
  }
  // "symbol:name:value:id" for every loaded element, in map order.
  static std::vector<std::string> summary(const Molvane::element_map& elements) {
    std::vector<std::string> lines;
    for (const auto& [key, e] : elements) {
      // Default formatting gives at most six significant digits and drops trailing zeros, so 2.20
      // is written as 2.2 in the expected lines.
      std::ostringstream line;
      line << key << ':' << e.symbol << ':' << e.name << ':' << e.electronegativity << ':' << e.id;
      lines.push_back(line.str());
    }
    return lines;
  }

 private:
  std::filesystem::path saved_dir_;
  std::filesystem::path dir_;
};

const std::string kHeader = "\"element_name\",\"atomic_symbol\",\"elneg\"\n";

TEST_F(loader_test, LoadsRowsByHeaderNameAndFilters) {
  struct loader_case {
    const char* what;
    std::string file;
    std::vector<std::string> expected;
  };
  // The "no data" filter goes by the third field, whatever the header calls it, while symbol, name
  // and value are found by header name. A filtered row uses up no number: H gets 1, Helium is
  // skipped, Li gets 3. A repeated symbol moves the counter by one only, so First gets 1, the
  // counter stands at 2, and Second gets 3.
  const std::vector<loader_case> cases = {
      {"plain rows numbered 1, 3, 5",
       kHeader + "\"Hydrogen\",\"H\",\"2.20\"\n"
                 "\"Helium\",\"He\",\"no data\"\n"
                 "\"Lithium\",\"Li\",\"0.98\"\n"
                 "\"Boron\",\"B\",\"2.04x\"\n",
       {"B:B:Boron:2.04:5", "H:H:Hydrogen:2.2:1", "Li:Li:Lithium:0.98:3"}},
      {"reordered header",
       "\"atomic_symbol\",\"elneg\",\"element_name\"\n\"O\",\"3.44\",\"Oxygen\"\n",
       {"O:O:Oxygen:3.44:1"}},
      {"near misses of no data are loaded with 0",
       kHeader + "\"A\",\"A\",\"No data\"\n\"B\",\"B\",\"no data \"\n",
       {"A:A:A:0:1", "B:B:B:0:3"}},
      {"no data in the name column filters, in the value column gives 0",
       "\"elneg\",\"atomic_symbol\",\"element_name\"\n\"1.5\",\"X\",\"no data\"\n"
       "\"no data\",\"Y\",\"Yname\"\n",
       {"Y:Y:Yname:0:1"}},
      {"rows of two or four fields are passed over",
       "\"element_name\",\"atomic_symbol\",\"elneg\",\"extra\"\n\"A\",\"A\"\n"
       "\"B\",\"B\",\"1\",\"x\"\n\"C\",\"C\",\"2\"\n",
       {"C:C:C:2:1"}},
      {"a repeated symbol keeps the later row and its number",
       kHeader + "\"First\",\"H\",\"1\"\n\"Second\",\"H\",\"2\"\n",
       {"H:H:Second:2:3"}},
      {"an unquoted header maps every name to column 0",
       "element_name,atomic_symbol,elneg\n\"Na\",\"x\",\"y\"\n\"2.5e\",\"b\",\"c\"\n",
       {"2.5e:2.5e:2.5e:2.5:3", "Na:Na:Na:0:1"}},
      {"the last row without a newline is loaded",
       kHeader + "\"Hydrogen\",\"H\",\"2.2\"\n\"Oxygen\",\"O\",\"3.44\"",
       {"H:H:Hydrogen:2.2:1", "O:O:Oxygen:3.44:3"}},
      {"an unterminated last row whose quote stays open loses that field, and so the row",
       kHeader + "\"Hydrogen\",\"H\",\"2.2\"\n\"Oxygen\",\"O\",\"3.44",
       {"H:H:Hydrogen:2.2:1"}},
      {"an unterminated last row is filtered like any other",
       kHeader + "\"Helium\",\"He\",\"no data\"",
       {}},
      {"CRLF line ends",
       "\"element_name\",\"atomic_symbol\",\"elneg\"\r\n\"Hydrogen\",\"H\",\"2.2\"\r\n",
       {"H:H:Hydrogen:2.2:1"}},
      {"a name beyond the third field reads as empty text",
       "\"a\",\"b\",\"c\",\"element_name\",\"atomic_symbol\",\"elneg\"\n\"Hydrogen\",\"H\",\"2."
       "2\"\n",
       {":::0:1"}},
      {"empty file", "", {}},
  };
  for (const loader_case& c : cases) {
    // The cases share one simulator, so without this reset the ids would run on from the case
    // before.
    simulator.next_element_id = 0;
    EXPECT_EQ(summary(load(c.file)), c.expected) << c.what;
  }
}

TEST_F(loader_test, ValuesReadAsStrtodReadsThem) {
  // Plain decimals are read without strtod; each value must be strtod's to the bit, also at 15
  // and 16 digits, with signs, leading zeros, a bare point and text strtod reads otherwise.
  std::vector<std::string> texts = {"0",
                                    "-0",
                                    "+.5",
                                    "5.",
                                    ".",
                                    "-",
                                    "1e3",
                                    " 1.5",
                                    "0x10",
                                    "1..2",
                                    "2.04x",
                                    "inf",
                                    "-0.0",
                                    "007",
                                    "1.5.",
                                    "",
                                    "9.9999999999999999"};
  std::mt19937 random(11);
  for (int i = 0; i < 3000; ++i) {
    std::string text = random() % 4 == 0 ? "-" : "";
    const std::size_t digits = 1 + random() % 17;
    // The point falls anywhere from 0 to digits + 1, but the loop below only reaches digits - 1,
    // so the two highest values give a number without a point.
    const std::size_t point = random() % (digits + 2);
    for (std::size_t d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    texts.push_back(text);
  }
  std::string file = kHeader;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // A symbol of its own for each text keeps a later row from replacing an earlier one, and lets
    // the value be looked up by index.
    file += "\"n\",\"S" + std::to_string(i) + "\",\"" + texts[i] + "\"\n";
  }
  const Molvane::element_map elements = load(file);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const double read = elements.at("S" + std::to_string(i)).electronegativity;
    const double expected = std::strtod(texts[i].c_str(), nullptr);
    // Compares the bytes because == holds 0 and -0 equal, which would hide a lost sign.
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << texts[i] << ": " << read;
  }
}

TEST_F(loader_test, CounterAdvancesByTwoPerNewSymbolAndOnePerRepeat) {
  load(kHeader + "\"A\",\"A\",\"1\"\n\"B\",\"B\",\"1\"\n\"C\",\"C\",\"1\"\n");
  EXPECT_EQ(simulator.next_element_id, 6);
  // load starts from an empty table, so A counts as new again: the counter goes from 6 to 8, and
  // the repeat takes it to 9.
  load(kHeader + "\"A\",\"A\",\"1\"\n\"A\",\"A\",\"1\"\n");
  EXPECT_EQ(simulator.next_element_id, 9);
}

TEST_F(loader_test, MissingFileLeavesTheTableAndPrintsNothing) {
  // The table already holds H, so it does not end up empty and no warning is due, although no file
  // was written.
  Molvane::element_map elements = make_elements({{"H", 1.0}});
  simulator.init_element_map(elements);
  EXPECT_EQ(elements.size(), 1u);
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(printed_errors(), "");
}

// A table that ends up empty is named in one warning on stderr; stdout gets nothing.
TEST_F(loader_test, EmptyTableIsWarnedAboutOnce) {
  const std::string consequence = "; every electronegativity is 0\n";
  struct warning_case {
    const char* what;
    std::function<void()> prepare;
    std::string expected;
  };
  // A plain open of a FIFO for reading waits for a writer, and /dev/zero never ends, so a loader
  // that read either would hang here instead of failing an expectation.
  const std::vector<warning_case> cases = {
      {"no file", [] {},
       "molvane: warning: no elements.csv in the working directory or the installed data" +
           consequence},
      {"a directory", [] { std::filesystem::create_directory("elements.csv"); },
       "molvane: warning: cannot read elements.csv: not a regular file" + consequence},
      {"a FIFO, which must not hold the start-up", [] { ::mkfifo("elements.csv", 0600); },
       "molvane: warning: cannot read elements.csv: not a regular file" + consequence},
      {"a link to a device", [] { std::filesystem::create_symlink("/dev/zero", "elements.csv"); },
       "molvane: warning: cannot read elements.csv: not a regular file" + consequence},
      {"a dangling link", [] { std::filesystem::create_symlink("nowhere.csv", "elements.csv"); },
       "molvane: warning: cannot read elements.csv: a symbolic link whose target is missing "
       "(nowhere.csv)" +
           consequence},
      {"a header only", [] { std::ofstream("elements.csv") << kHeader; },
       "molvane: warning: elements.csv has no element rows" + consequence},
      {"rows that are all filtered out",
       [] { std::ofstream("elements.csv") << kHeader << "\"Helium\",\"He\",\"no data\"\n"; },
       "molvane: warning: elements.csv has no element rows" + consequence},
  };
  for (const warning_case& c : cases) {
    // Clears whatever the last case left, be it file, directory, FIFO or link. A link is removed
    // itself and its target left alone.
    std::filesystem::remove_all("elements.csv");
    c.prepare();
    // Forgotten after the preparation and just before the load, so the comparison sees this case's
    // output only.
    forget_output();
    forget_errors();
    Molvane::element_map elements;
    simulator.init_element_map(elements);
    EXPECT_TRUE(elements.empty()) << c.what;
    EXPECT_EQ(printed(), "") << c.what;
    EXPECT_EQ(printed_errors(), c.expected) << c.what;
  }
}

TEST_F(loader_test, InstalledTableLiesBesideTheExecutable) {
  const std::filesystem::path installed = installed_table_path();
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
  // Paths compare element by element without resolving "..", so the installed path has to keep
  // that step as it is written here.
  EXPECT_EQ(installed, executable.parent_path() / ".." / "share" / "molvane" / "elements.csv");
  // Named by its path in a warning, since it is not the working directory's file.
  EXPECT_EQ(empty_table_warning({table_report::outcome::unreadable, installed.string(), "why"}),
            "molvane: warning: cannot read " + installed.string() +
                ": why; every electronegativity is 0");
}

TEST_F(loader_test, ShippedTableLoadsEveryElementWithAValue) {
  std::ifstream shipped(MOLVANE_SHIPPED_ELEMENTS, std::ios::binary);
  // Without the file the load would get empty text and the checks below would fail for a
  // misleading reason.
  ASSERT_TRUE(shipped.is_open());
  std::stringstream text;
  text << shipped.rdbuf();
  const Molvane::element_map elements = load(text.str());
  // 118 elements, of which the noble gases He, Ne, Ar and those past Lr have no Pauling value.
  EXPECT_EQ(elements.size(), 100u);
  const std::vector<std::pair<std::string, double>> known = {
      {"H", 2.20},  {"C", 2.55},  {"N", 3.04},  {"O", 3.44},  {"F", 3.98},
      {"Na", 0.93}, {"Cl", 3.16}, {"Fe", 1.83}, {"Au", 2.54}, {"Cs", 0.79},
      {"U", 1.38},  {"Xe", 2.60}, {"Am", 1.3}};
  for (const auto& [symbol, value] : known) {
    // Asserted first because at() throws for a missing symbol, which would end the test without
    // naming it.
    ASSERT_EQ(elements.count(symbol), 1u) << symbol;
    EXPECT_DOUBLE_EQ(elements.at(symbol).electronegativity, value) << symbol;
  }
  EXPECT_EQ(elements.at("Fe").name, "Iron");
  // One from each group left out: He is among the three noble gases, Og among the fifteen elements
  // from 104 to 118, and 118 - 3 - 15 gives the 100 expected above.
  EXPECT_EQ(elements.count("He"), 0u);
  EXPECT_EQ(elements.count("Og"), 0u);
}

}  // namespace
}  // namespace molvane::testing

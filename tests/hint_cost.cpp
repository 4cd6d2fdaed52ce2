// What the hints of one input command cost in memory and work: the formula is a word of N bytes
// (first argument, default 200,000) of a given make (second: formula, digits or letters), on the
// shipped table. Prints the growth of the peak resident memory while the hints are worked out,
// the trie steps of the case fix and the hints; fails when the growth passes 50 MB or the steps
// three a byte (the shipped table's symbols have two letters at most). Time is left to whoever
// runs it: the machine is shared and noisy.
// With the make "names", one react names N chemicals each otherwise than the list writes them
// (OH2 for H2O, ...), the hints that go over every name at their largest; hint_names_cost.sh
// counts its instructions at two sizes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "case_fix.h"
#include "chemicals.h"
#include "command_guide.h"
#include "elements.h"

namespace {

constexpr long kMostGrowthKib = 50 * 1024;

// The peak resident memory of this process so far, in KiB.
long peak_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

std::string make_word(const std::string& make, std::size_t n) {
  if (make == "digits") return "h" + std::string(n - 1, '0');
  if (make == "letters") return std::string(n, 'n');
  std::string word;
  while (word.size() < n) word += "nacl2co";
  word.resize(n);
  return word;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace molvane;
  const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200000;
  const std::string make = argc > 2 ? argv[2] : "formula";
  Molvane simulator;
  sim = &simulator;
  Molvane::element_map elements;
  if (load_element_table(MOLVANE_SHIPPED_ELEMENTS, elements).result !=
      table_report::outcome::loaded) {
    std::fprintf(stderr, "hint_cost: cannot load %s\n", MOLVANE_SHIPPED_ELEMENTS);
    return 2;
  }
  if (make == "names") {
    Molvane::chemical_list chemicals;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) {
      Molvane::chemical entry;
      entry.name = "H" + std::to_string(i + 2) + "O";
      entry.count = 1;
      chemicals.push_back(entry);
      names.push_back("OH" + std::to_string(i + 2));
    }
    std::vector<std::string> hints;
    command_guide guide(
        [&](const std::string& hint, const std::string&) { hints.push_back(hint); });
    guide.session_started(chemicals, elements);
    guide.word_read(word_kind::command, "remove");
    for (const std::string& name : names) guide.word_read(word_kind::removed_name, name);
    guide.command_done(chemicals);
    std::printf("names: %zu\n", n);
    for (const std::string& hint : hints) std::printf("%s\n", hint.c_str());
    return hints.empty() ? 1 : 0;
  }
  const Molvane::chemical_list chemicals;
  const std::string word = make_word(make, n);
  std::vector<std::string> hints;
  command_guide guide([&](const std::string& hint, const std::string&) { hints.push_back(hint); });
  guide.session_started(chemicals, elements);
  const long before = peak_kib();
  guide.word_read(word_kind::command, "input");
  guide.word_read(word_kind::formula, word);
  guide.word_read(word_kind::count, "1");
  guide.command_done(chemicals);
  const long growth = peak_kib() - before;
  std::size_t steps = 0;
  case_fixed(word, elements.symbols(), &steps);

  std::printf("word: %zu bytes (%s)\npeak memory growth: %ld KiB\ncase fix steps: %zu\n", n,
              make.c_str(), growth, steps);
  for (const std::string& hint : hints) std::printf("%s\n", hint.c_str());
  const bool within = before >= 0 && growth <= kMostGrowthKib && steps <= 3 * n && !hints.empty();
  if (!within) std::printf("FAIL: beyond 50 MB, three steps a byte, or no hint\n");
  return within ? 0 : 1;
}

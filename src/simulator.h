#ifndef MOLVANE_SIMULATOR_H_
#define MOLVANE_SIMULATOR_H_

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace molvane {

class session_observer;

// The simulator: owns the serial counters and every operation of the program.
class Molvane {
 public:
  struct element;
  struct chemical;
  class chemical_list;
  // Element table keyed by atomic symbol, in byte order; looked up by views of formulas too.
  class element_map;

  // Number last given to an element record.
  std::int32_t next_element_id = 0;
  // Number last given to a chemical record.
  std::int32_t next_chemical_id = 0;
  // A front end following the run (a line editor, a page); the console program has none.
  session_observer* observer = nullptr;

  // Prints the banner, loads elements.csv, then prompts, reads and dispatches until the end.
  void main_loop(bool noprompt);
  // Runs the command named by one command word; reads its further words from stdin.
  void process_menu_choice(chemical_list& chemicals, const std::string& choice, bool& quit_flag,
                           element_map& elements);
  // Fills the element table from elements.csv; warns on stderr when it ends up empty.
  void init_element_map(element_map& elements);
  // The input command: reads a formula and a count and adds the chemical to the list.
  void input(chemical_list& chemicals, element_map& elements);
  // The react command: reads a target and starting chemicals and reacts them.
  void react(chemical_list& chemicals, element_map& elements);
  // Runs the passes until the target appears or nothing forms; returns the formations counted.
  std::int32_t chemical_reaction(chemical_list& chemicals, element_map& elements,
                                 const std::string& target, bool& found);
  // Bonding passes: each forms at most one product and returns 1 if it did, else 0.
  int ionic_bonding(chemical_list& chemicals, element_map& elements);
  int covalent_bonding(chemical_list& chemicals, element_map& elements);
  int polar_covalent_bonding(chemical_list& chemicals, element_map& elements);

  // Draws the next element number; wraps instead of overflowing after 2^31 draws.
  std::int32_t draw_element_id();
  // Draws the next chemical number; wraps instead of overflowing after 2^31 draws.
  std::int32_t draw_chemical_id();
};

// What a front end is told about a run; every notice is optional.
class session_observer {
 public:
  virtual ~session_observer() = default;
  // The main loop's list and element table, which stay valid until main_loop returns.
  virtual void session_started(const Molvane::chemical_list& /*chemicals*/,
                               const Molvane::element_map& /*elements*/) {}
  // A command word has been carried out; the list is as it left it.
  virtual void command_done(const Molvane::chemical_list& /*chemicals*/) {}
  // react has read its target and starts reacting.
  virtual void reaction_started(const std::string& /*target*/) {}
  // A pass ("polar covalent", "covalent" or "ionic") formed product from the first reactant and the
  // partner.
  virtual void formed(const char* /*pass*/, const std::string& /*first*/,
                      const std::string& /*partner*/, const std::string& /*product*/) {}
  // react is done: whether the target was reached.
  virtual void reaction_ended(bool /*reached*/) {}
};

// The one simulator of the run; record constructors draw their numbers through it.
extern Molvane* sim;

// A random number drawn once per run. It keys the tables indexed by typed text and balances the
// value index, so no input can be built to degrade them; no output depends on it.
std::uint64_t process_seed();
// Mixes two words into one, each bit of the result depending on every bit of both.
inline std::uint64_t mix_words(std::uint64_t a, std::uint64_t b) {
  __extension__ using wide = unsigned __int128;
  const wide product = static_cast<wide>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

}  // namespace molvane

#endif  // MOLVANE_SIMULATOR_H_

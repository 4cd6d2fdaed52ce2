#ifndef MOLVANE_SIMULATOR_H_
#define MOLVANE_SIMULATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// One entry a formation touched, as it stood before and right after.
struct formation_entry {
  // Its name when the pass took it (the product: its formula); valid during the notice.
  std::string_view name;
  // Its electronegativity as the pass read it (the product: the sum the pass computed).
  double electronegativity;
  // Its place in the list: its slot, so in a reaction's list (nothing is erased from it) the
  // entries are numbered 0, 1, 2, ... in list order.
  std::uint32_t place;
  // Its count before the formation (a new product: 0) and right after it.
  std::int32_t count_before;
  std::int32_t count_after;
  // A reactant: emptied by the formation. The product: appended, not merged into an entry.
  bool emptied_or_new;
};

// A pair the covalent pass met and passed over because its product was listed already.
struct passed_over_pair {
  std::string first;
  std::string partner;
  std::string product;
  // |x1 - x2| as the pass computed it.
  double difference;
};

// One formation, with the numbers behind it, so a front end can explain and replay it.
struct formation {
  // "polar covalent", "covalent" or "ionic".
  const char* pass;
  formation_entry first;
  formation_entry partner;
  formation_entry product;
  // d = |x1 - x2| exactly as the pass computed it.
  double difference;
  // Covalent: the first few pairs passed over during this pass, and how many there were.
  const std::vector<passed_over_pair>& passed_over;
  std::size_t passed_over_count;
};

// How a react command ended, told before its list replaces the main loop's.
struct reaction_outcome {
  // Whether the target is in the reaction's list; if not, the main loop's list goes back to the
  // chemicals named, as they were copied.
  bool reached;
  // The reaction's list as the search left it.
  const Molvane::chemical_list& searched;
  // Names of the main loop's entries the command drops because they were not copied into the
  // reaction (not named, or a later entry of a name), in list order; valid during the notice.
  const std::vector<std::string_view>& dropped;
};

// How much of each formation an observer is told.
enum class formation_detail {
  full,          // every number behind it
  product_name,  // the pass and the product's name; the rest of the formation is left unset
};

// What a front end is told about a run; every notice is optional.
class session_observer {
 public:
  virtual ~session_observer() = default;
  // How much formed() needs: the numbers cost the passes a copy of both reactants each time.
  virtual formation_detail formation_detail_wanted() const { return formation_detail::full; }
  // The main loop's list and element table, which stay valid until main_loop returns.
  virtual void session_started(const Molvane::chemical_list& /*chemicals*/,
                               const Molvane::element_map& /*elements*/) {}
  // A command word has been carried out; the list is as it left it.
  virtual void command_done(const Molvane::chemical_list& /*chemicals*/) {}
  // react has read its target and starts reacting.
  virtual void reaction_started(const std::string& /*target*/) {}
  // The chemicals named are copied into the reaction's own list, which the formations change.
  virtual void reaction_list_built(const Molvane::chemical_list& /*working*/) {}
  // A pass formed a product; the list is as the formation left it.
  virtual void formed(const formation& /*step*/) {}
  // react is done searching.
  virtual void reaction_ended(const reaction_outcome& /*outcome*/) {}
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

#ifndef MOLVANE_BONDING_H_
#define MOLVANE_BONDING_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "chemicals.h"

namespace molvane {

// How a pass recognises a partner that is the first reactant itself.
enum class self_test {
  same_entry,  // the very same list entry
  same_id,     // any entry carrying the same number (copies included)
  none,        // no test: the acceptance band never takes a difference of 0
};

// What makes one bonding pass differ from the others; the rest is the shared skeleton.
struct bonding_rule {
  // What the pass is called, for a front end.
  const char* name;
  // Line printed when the pass starts.
  std::string_view opening_line;
  // Whether the pair with these electronegativities bonds under this pass.
  bool (*accepts)(double x1, double x2);
  // The band of differences d = |x1 - x2| it takes apart from equal values, both bounds strict:
  // lowest < d < highest, an infinite bound meaning none. The pair search uses it to find
  // candidates; accepts decides.
  double lowest_difference;
  double highest_difference;
  // How the first reactant is kept from pairing with itself.
  self_test self;
  // Covalent: trace every accepted pair, pass over pairs whose product is listed.
  bool trace_and_skip_listed;
  // Ionic: the partner loses one more unit after the product is added.
  bool extra_partner_decrease;
  // The kind of first-reactant search whose marks the pass keeps in the value index.
  unsigned search_kind;
  // Whether the pass never bonds two equal values: then whether an entry has a partner depends
  // on its value alone, and its search marks values inert rather than entries.
  bool never_bonds_equal_values;
};

// The three passes' rules, in the order the reaction search tries them.
extern const bonding_rule kPolarCovalentRule;
extern const bonding_rule kCovalentRule;
extern const bonding_rule kIonicRule;

// A product formula as a pass writes it: the two reactants' names joined, after the first, the
// second and the third canonical form (which differ where a symbol begins with a lower-case
// letter: the form is not idempotent).
struct product_forms {
  std::string first;
  std::string second;
  std::string third;
};

// The product forms of two reactant names; remembered, since a reaction meets the same pairs again
// and again. The reference holds until the next call.
const product_forms& forms_of(const std::string& first_reactant, const std::string& partner);

// While one lives, the element table given stays as it is (a reaction never changes it), so the
// passes may remember each product's electronegativity instead of scanning its formula again.
class steady_elements {
 public:
  // Holds the table steady from here on, starting a new era of remembered values.
  explicit steady_elements(const Molvane::element_map& elements);
  // Gives the steadiness held before back.
  ~steady_elements();
  steady_elements(const steady_elements&) = delete;
  steady_elements& operator=(const steady_elements&) = delete;

 private:
  // The table and era held steady before this one, if any.
  const Molvane::element_map* outer_table_;
  std::uint64_t outer_era_;
};

// The era in which the table is held steady, different for each steady_elements made; 0 when it
// is not held steady. What is worked out from the table stays right while the era is the same.
std::uint64_t steady_era_of(const Molvane::element_map& elements);

// Runs one bonding pass over the list: forms at most one product; returns 1 if it did, else 0.
int run_bonding_pass(Molvane::chemical_list& chemicals, const Molvane::element_map& elements,
                     const bonding_rule& rule);

// name_hash of the product the last pass that formed one added to its list.
std::uint32_t last_product_hash();

}  // namespace molvane

#endif  // MOLVANE_BONDING_H_

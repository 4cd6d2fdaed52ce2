#include "bonding.h"

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"

namespace molvane {

namespace {

using position = Molvane::chemical_list::position;

bool polar_covalent_accepts(double x1, double x2) {
  const double d = std::fabs(x1 - x2);
  return d > 0.5 && d < 2.1;
}

bool covalent_accepts(double x1, double x2) {
  return x1 == x2 || std::fabs(x1 - x2) < 0.2;
}

bool ionic_accepts(double x1, double x2) {
  return std::fabs(x1 - x2) > 2.0;
}

bool is_self(position first, const chemical_view& x, position partner, const chemical_view& y,
             self_test self) {
  switch (self) {
    case self_test::same_entry:
      return first == partner;
    case self_test::same_id:
      return x.id == y.id;
    case self_test::none:
      break;
  }
  return false;
}

struct remembered_pair;

struct chosen_pair {
  position first = nullptr;
  position partner = nullptr;
  // The product formula's forms, as remembered for this pair of names.
  remembered_pair* product = nullptr;
};

// Where partner value y stands against the values whose difference from x lies in the rule's band,
// on one side of x. On each side the difference grows as y moves away from x, so those values form
// one run; the differences are computed exactly as the passes compute them.
struct band_side {
  double x;
  const bonding_rule* rule;
  bool above;

  placement operator()(double y) const {
    if (above ? !(y > x) : !(y < x)) return above ? placement::before : placement::after;
    const double d = std::fabs(x - y);
    // An infinite upper bound is no bound: an infinite difference lies in the ionic band.
    const bool near_enough = std::isinf(rule->highest_difference) || d < rule->highest_difference;
    const bool far_enough = d > rule->lowest_difference;
    if (above) {
      if (!far_enough) return placement::before;
      return near_enough ? placement::inside : placement::after;
    }
    if (!near_enough) return placement::before;
    return far_enough ? placement::inside : placement::after;
  }
};

// Values equal to x: the covalent pass takes them whatever their difference.
struct equal_to {
  double x;

  placement operator()(double y) const {
    if (y < x) return placement::before;
    if (x < y) return placement::after;
    return placement::inside;
  }
};

// Calls each(band) for each band of values that may bond with x under the rule: the run below x,
// the run above it and, where the rule takes them, the values equal to x.
template <class Each>
void for_each_band(const bonding_rule& rule, double x, const Each& each) {
  each(band_side{x, &rule, false});
  each(band_side{x, &rule, true});
  if (rule.accepts(x, x)) each(equal_to{x});
}

// The earliest live entry in list order whose value may bond with x under the rule, skipping the
// first reactant's copies where the rule recognises itself by number; null if none.
position earliest_candidate(Molvane::chemical_list& chemicals, const bonding_rule& rule,
                            const chemical_view& first) {
  const value_index& by_value = chemicals.by_value();
  const bool skip_id = rule.self == self_test::same_id;
  std::uint32_t earliest = value_index::kNoEntry;
  for_each_band(rule, first.electronegativity, [&](const auto& band) {
    earliest = std::min(earliest, by_value.earliest(band, skip_id, first.id));
  });
  return Molvane::chemical_list::entry_of(earliest);
}

// Reactant names to product forms, in a direct-mapped memory of fixed size: a long reaction meets
// the same pairs again and again, while one that forms a new product every time must not pay for
// a growing table. The forms depend on the names alone, so they stay right for the whole run.
// Only pairs of short names are kept there, so its memory stays small however long names grow; a
// longer pair is worked out in a slot of its own, which keeps the last such pair.
struct remembered_pair {
  bool used = false;
  std::string first_reactant;
  std::string partner;
  product_forms forms;
  // name_hash of the first and the third form.
  std::uint32_t first_hash = 0;
  std::uint32_t third_hash = 0;
  // The product's electronegativity, valid while the element table of that steady era lasts.
  double electronegativity = 0.0;
  std::uint64_t electronegativity_era = 0;
};
constexpr std::size_t kRememberedPairs = 4096;
constexpr std::size_t kRememberedNames = 15;

std::size_t slot_of(std::uint32_t first_reactant_hash, std::uint32_t partner_hash) {
  const std::uint64_t h = first_reactant_hash;
  return (h ^ (partner_hash + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2))) % kRememberedPairs;
}

// The memory of a reactant pair, worked out afresh when its slot holds another pair. The reference
// holds until the next call.
remembered_pair& remembered_for(const chemical_view& first_reactant, const chemical_view& partner) {
  static std::vector<remembered_pair> remembered(kRememberedPairs);
  static remembered_pair long_pair;
  remembered_pair& slot = first_reactant.name.size() + partner.name.size() <= kRememberedNames
                              ? remembered[slot_of(first_reactant.name_hash, partner.name_hash)]
                              : long_pair;
  if (slot.used && slot.first_reactant == first_reactant.name && slot.partner == partner.name) {
    return slot;
  }
  slot.used = true;
  slot.first_reactant = first_reactant.name;
  slot.partner = partner.name;
  bool settled;
  slot.forms.first = canonical_formula(first_reactant.name + partner.name, settled);
  slot.first_hash = name_hash(slot.forms.first);
  // A form that is its own canonical form gives itself again.
  if (settled) {
    slot.forms.second = slot.forms.first;
    slot.forms.third = slot.forms.first;
    slot.third_hash = slot.first_hash;
  } else {
    slot.forms.second = canonical_formula(slot.forms.first, settled);
    slot.forms.third = settled ? slot.forms.second : canonical_formula(slot.forms.second);
    slot.third_hash = name_hash(slot.forms.third);
  }
  slot.electronegativity_era = 0;
  return slot;
}

// The table held steady, and its era: each steady_elements starts a new one; 0 means none.
const Molvane::element_map* steady_table = nullptr;
std::uint64_t steady_era = 0;
std::uint64_t last_era = 0;

// The product's electronegativity as the scan of its second form gives it; while the element
// table is held steady, each pair's is scanned once per era.
double product_electronegativity(remembered_pair& product, const Molvane::element_map& elements) {
  const bool steady = steady_era != 0 && steady_table == &elements;
  if (steady && product.electronegativity_era == steady_era) return product.electronegativity;
  const double value = formula_electronegativity(product.forms.second, elements);
  if (steady) {
    product.electronegativity = value;
    product.electronegativity_era = steady_era;
  }
  return value;
}

// The covalent pairs passed over during the current pass, for a front end: the first few and how
// many; kept only while an observer follows each formation in full.
struct passed_over_notes {
  std::vector<passed_over_pair> first_few;
  std::size_t count = 0;
  // Whether the current pass keeps them.
  bool noted = false;
};
passed_over_notes passed_over;
constexpr std::size_t kPassedOverShown = 3;

void note_passed_over(const chemical_view& x, const chemical_view& y, const std::string& product) {
  if (passed_over.count++ >= kPassedOverShown) return;
  passed_over.first_few.push_back(
      {x.name, y.name, product, std::fabs(x.electronegativity - y.electronegativity)});
}

// What becomes of one candidate pair.
enum class verdict { take, pass_over };

// Applies the rule to a pair its search has met: a pair the rule does not take, or (covalent) one
// whose product is listed already, is passed over; the covalent pass traces every pair it accepts.
// x is the first reactant's view, which its caller reads once for all its partners.
verdict consider(const Molvane::chemical_list& chemicals, const bonding_rule& rule, position first,
                 const chemical_view& x, position partner, remembered_pair*& product) {
  const chemical_view y = chemicals.at(partner);
  if (is_self(first, x, partner, y, rule.self)) return verdict::pass_over;
  if (!rule.accepts(x.electronegativity, y.electronegativity)) return verdict::pass_over;
  if (rule.trace_and_skip_listed) {
    out_line("REACT0: ", x.name);
    out_line("REACT1: ", y.name);
    out_line("DIFF: ", std::fabs(x.electronegativity - y.electronegativity));
  }
  product = &remembered_for(x, y);
  // A covalent pair whose product is listed is passed over and the walk goes on, so a walk that
  // passes over every pair ends with none instead of meeting the same pairs again.
  if (rule.trace_and_skip_listed &&
      chemicals.find(product->forms.first, product->first_hash) != nullptr) {
    if (passed_over.noted) note_passed_over(x, y, product->forms.first);
    return verdict::pass_over;
  }
  return verdict::take;
}

// Lists with no more live entries than this are searched by walking them: for a few entries the
// walk is cheaper than the index, and it needs none.
constexpr std::size_t kWalkedLiveEntries = 16;

// Takes the earliest first reactant with an acceptable partner, and for it the earliest partner.
// The partner walk covers the whole list, so both (A, B) and (B, A) are candidates.
bool find_pair_by_walk(Molvane::chemical_list& chemicals, const bonding_rule& rule,
                       chosen_pair& pair) {
  for (position first = chemicals.front_live(); first != nullptr;
       first = chemicals.next_live(first)) {
    const chemical_view x = chemicals.at(first);
    for (position partner = chemicals.front_live(); partner != nullptr;
         partner = chemicals.next_live(partner)) {
      remembered_pair* product = nullptr;
      if (consider(chemicals, rule, first, x, partner, product) == verdict::take) {
        pair = {first, partner, product};
        return true;
      }
    }
  }
  return false;
}

// Keeps the values added since the pass's search last looked that may still make a marked value
// bond: those still indexed with a marked value in their bands (the differences are symmetric,
// so those are the values that may bond with them).
void refresh_added(value_index& index, const bonding_rule& rule) {
  const unsigned kind = rule.search_kind;
  if (index.added_too_many(kind)) {
    index.unmark_all(kind);
    return;
  }
  index.keep_added(kind, [&](double y) {
    if (index.earliest(equal_to{y}, false, 0) == value_index::kNoEntry) return false;
    bool reaches_a_mark = false;
    for_each_band(rule, y, [&](const auto& band) {
      reaches_a_mark = reaches_a_mark || index.any_marked(band, kind);
    });
    return reaches_a_mark;
  });
}

// The earliest entry the search may try next: the index's first_to_try, unless an added value
// reaches an earlier entry of a marked value, which may now bond with it; that mark is taken back.
std::uint32_t next_first_reactant(const Molvane::chemical_list& chemicals, value_index& index,
                                  const bonding_rule& rule) {
  const unsigned kind = rule.search_kind;
  std::uint32_t next = index.first_to_try(kind);
  for (const double y : index.added(kind)) {
    for_each_band(rule, y, [&](const auto& band) {
      const std::uint32_t reached = index.earliest_untried(band);
      // Every untried entry of an unmarked value comes at first_to_try or later.
      if (reached >= next) return;
      const chemical_view marked = chemicals.at(Molvane::chemical_list::entry_of(reached));
      index.unmark(marked.electronegativity, marked.id, kind);
      next = reached;
    });
  }
  return next;
}

// The same search on a longer list. Whether an entry has a partner depends on its value alone (a
// covalent one with partners of its own number only has nothing but copies of itself in reach),
// so a first reactant without any marks its value inert, and the index gives the next one past
// every entry of an inert value at once. Partners come from the index in list order; one that is
// passed over is set aside while the search goes on, and a first reactant whose partners were all
// passed over (covalent) is passed over itself: each costs a lookup, not a walk.
bool find_pair_by_index(Molvane::chemical_list& chemicals, const bonding_rule& rule,
                        chosen_pair& pair) {
  value_index& index = chemicals.by_value();
  if (rule.never_bonds_equal_values) index.mark_by_value(rule.search_kind);
  refresh_added(index, rule);
  std::vector<position> passed_over;
  auto put_back_passed_over = [&] {
    for (const position p : passed_over) chemicals.put_back(p);
    passed_over.clear();
  };
  for (;;) {
    const position first =
        Molvane::chemical_list::entry_of(next_first_reactant(chemicals, index, rule));
    if (first == nullptr) break;
    const chemical_view x = chemicals.at(first);
    bool met_a_partner = false;
    for (;;) {
      const position partner = earliest_candidate(chemicals, rule, x);
      if (partner == nullptr) break;
      met_a_partner = true;
      remembered_pair* product = nullptr;
      if (consider(chemicals, rule, first, x, partner, product) == verdict::pass_over) {
        passed_over.push_back(partner);
        chemicals.set_aside(partner);
        continue;
      }
      put_back_passed_over();
      index.end_search();
      pair = {first, partner, product};
      return true;
    }
    put_back_passed_over();
    if (met_a_partner) {
      index.pass_over(x.electronegativity, x.id);
    } else {
      index.mark_inert(x.electronegativity, x.id, rule.search_kind);
    }
  }
  index.end_search();
  return false;
}

bool find_pair(Molvane::chemical_list& chemicals, const bonding_rule& rule, chosen_pair& pair) {
  if (chemicals.live_size() <= kWalkedLiveEntries) return find_pair_by_walk(chemicals, rule, pair);
  return find_pair_by_index(chemicals, rule, pair);
}

// Takes one unit of the reactant; returns how many are left.
std::int32_t take_unit(Molvane::chemical_list& chemicals, position reactant) {
  return chemicals.add_count(reactant, -1);
}

// An entry with nothing left is emptied in place; it keeps its position but never bonds again.
void empty_if_used_up(Molvane::chemical_list& chemicals, position reactant, std::int32_t left) {
  if (left <= 0) chemicals.empty_entry(reactant);
}

// What a front end is told of one formation: the reactants are read before the pass changes them.
struct formation_note {
  void take_reactants(const Molvane::chemical_list& chemicals, position first_reactant,
                      position partner_reactant) {
    first_name = chemicals.at(first_reactant).name;
    partner_name = chemicals.at(partner_reactant).name;
    first = before(chemicals, first_reactant);
    partner = before(chemicals, partner_reactant);
    size_before = chemicals.size();
  }

  void tell(session_observer& observer, const bonding_rule& rule,
            const Molvane::chemical_list& chemicals, const std::string& product_name,
            std::uint32_t product_hash, double product_electronegativity) {
    first.name = first_name;
    partner.name = partner_name;
    after(chemicals, first);
    after(chemicals, partner);
    const bool appended = chemicals.size() != size_before;
    const position product_entry = chemicals.find(product_name, product_hash);
    const std::int32_t product_count = chemicals.at(product_entry).count;
    const formation_entry product = {product_name,         product_electronegativity,
                                     product_entry.slot(), appended ? 0 : product_count - 1,
                                     product_count,        appended};
    observer.formed({rule.name, first, partner, product,
                     std::fabs(first.electronegativity - partner.electronegativity),
                     passed_over.first_few, passed_over.count});
  }

  static formation_entry before(const Molvane::chemical_list& chemicals, position p) {
    const chemical_view c = chemicals.at(p);
    return {{}, c.electronegativity, p.slot(), c.count, c.count, false};
  }

  // Emptied when its name is gone (it had one, or it could not have bonded).
  static void after(const Molvane::chemical_list& chemicals, formation_entry& e) {
    const chemical_view c = chemicals.at(position(e.place));
    e.count_after = c.count;
    e.emptied_or_new = c.name.empty();
  }

  std::string first_name;
  std::string partner_name;
  formation_entry first{};
  formation_entry partner{};
  // The list's size before the product was added: more after it means the product is new.
  std::size_t size_before = 0;
};
// Kept from one formation to the next, so its names' storage is reused.
formation_note note;

std::uint32_t last_product_hash_ = 0;

}  // namespace

const product_forms& forms_of(const std::string& first_reactant, const std::string& partner) {
  return remembered_for({first_reactant, 0, 0.0, 0, name_hash(first_reactant)},
                        {partner, 0, 0.0, 0, name_hash(partner)})
      .forms;
}

std::uint32_t last_product_hash() {
  return last_product_hash_;
}

std::uint64_t steady_era_of(const Molvane::element_map& elements) {
  return steady_table == &elements ? steady_era : 0;
}

steady_elements::steady_elements(const Molvane::element_map& elements)
    : outer_table_(steady_table), outer_era_(steady_era) {
  steady_table = &elements;
  steady_era = ++last_era;
}

steady_elements::~steady_elements() {
  steady_table = outer_table_;
  steady_era = outer_era_;
}

constexpr double kNoBound = std::numeric_limits<double>::infinity();

const bonding_rule kPolarCovalentRule = {"polar covalent",
                                         "test for polar covalent bonding...",
                                         polar_covalent_accepts,
                                         0.5,
                                         2.1,
                                         self_test::none,
                                         false,
                                         false,
                                         0,
                                         true};
const bonding_rule kCovalentRule = {"covalent",
                                    "test for covalent bonding...",
                                    covalent_accepts,
                                    -kNoBound,
                                    0.2,
                                    self_test::same_id,
                                    true,
                                    false,
                                    1,
                                    false};
const bonding_rule kIonicRule = {"ionic",
                                 "test for ionic bonding...",
                                 ionic_accepts,
                                 2.0,
                                 kNoBound,
                                 self_test::same_entry,
                                 false,
                                 true,
                                 2,
                                 true};

int run_bonding_pass(Molvane::chemical_list& chemicals, const Molvane::element_map& elements,
                     const bonding_rule& rule) {
  // The product record is built before anything else, so every call draws a number even when
  // nothing bonds.
  const std::int32_t product_id = sim->draw_chemical_id();
  out_line(rule.opening_line);
  session_observer* const observer = sim->observer;
  const bool detailed =
      observer != nullptr && observer->formation_detail_wanted() == formation_detail::full;
  passed_over.noted = detailed;
  if (detailed) {
    passed_over.first_few.clear();
    passed_over.count = 0;
  }
  chosen_pair pair;
  if (!find_pair(chemicals, rule, pair)) return 0;

  // A front end that follows the run is told the pair as it stood, which the next steps may empty.
  if (detailed) note.take_reactants(chemicals, pair.first, pair.partner);
  // The reactants are two entries, so each one's count is final once both have lost their unit.
  const std::int32_t first_left = take_unit(chemicals, pair.first);
  const std::int32_t partner_left = take_unit(chemicals, pair.partner);
  empty_if_used_up(chemicals, pair.first, first_left);
  empty_if_used_up(chemicals, pair.partner, partner_left);
  // The product's name after its second and third canonical form, as compute_name writes them;
  // the remembered forms spare building it step by step.
  const product_forms& forms = pair.product->forms;
  if (rule.trace_and_skip_listed) out_line("TEMP_NAME=", forms.second);
  const double electronegativity = product_electronegativity(*pair.product, elements);
  add_chem(chemicals,
           chemical_view{forms.third, 1, electronegativity, product_id, pair.product->third_hash});
  last_product_hash_ = pair.product->third_hash;
  // The product record is reset for the next pass, which draws a number.
  sim->draw_chemical_id();
  if (rule.extra_partner_decrease) take_unit(chemicals, pair.partner);
  if (detailed) {
    note.tell(*observer, rule, chemicals, forms.third, pair.product->third_hash, electronegativity);
  } else if (observer != nullptr) {
    formation_entry product{};
    product.name = forms.third;
    observer->formed({rule.name, {}, {}, product, 0.0, passed_over.first_few, 0});
  }
  return 1;
}

int Molvane::polar_covalent_bonding(chemical_list& chemicals, element_map& elements) {
  return run_bonding_pass(chemicals, elements, kPolarCovalentRule);
}

int Molvane::covalent_bonding(chemical_list& chemicals, element_map& elements) {
  return run_bonding_pass(chemicals, elements, kCovalentRule);
}

int Molvane::ionic_bonding(chemical_list& chemicals, element_map& elements) {
  return run_bonding_pass(chemicals, elements, kIonicRule);
}

}  // namespace molvane

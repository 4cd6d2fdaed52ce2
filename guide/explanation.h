// What a reaction did, in words: each formation with its numbers and band, said to be this
// model's and set beside chemistry, and the outcome. The page's panel shows the same texts.
#ifndef MOLVANE_GUIDE_EXPLANATION_H_
#define MOLVANE_GUIDE_EXPLANATION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator.h"

namespace molvane {

// "H (2.20) + HO (sum 5.64 = H 2.20 + O 3.44): d = 3.44, ionic in this model (d > 2.0) → ...".
std::string formation_line(const formation& step, const Molvane::element_map& elements);
// What the formation shows of this model that chemistry does not, in plain sentences, or empty.
std::string formation_notes(const formation& step, const Molvane::element_map& elements);
// The pairs the covalent pass passed over in this formation, or empty when it passed none.
std::string passed_over_line(const formation& step);
// The formation as the panel lists it: number, line, star for the target, notes, pairs passed.
std::string formation_item(long long n, const formation& step, bool formed_target,
                           const Molvane::element_map& elements);
// formation_item appended to item, which a caller may keep from one formation to the next.
void append_formation_item(std::string& item, long long n, const formation& step,
                           bool formed_target, const Molvane::element_map& elements);

// "Target H2O reached after 3 formations.", or that it was listed already, or that it was not.
std::string outcome_text(const std::string& target, bool reached, long long formations);
// One chemical named to react, as the reaction's list held it when built.
struct named_entry {
  std::string name;
  std::int32_t count;
};
// The names given that the list did not hold: the first ones and how many in all.
struct absent_names {
  std::vector<std::string> first;
  std::size_t count = 0;
};
// The list back after a missed target, and the names given that the list did not hold.
std::string back_text(const std::vector<named_entry>& first_named, std::size_t records,
                      const absent_names& absent);
// The chemicals the reaction dropped: the first names and how many in all.
std::string dropped_text(const std::vector<std::string>& first_names, std::size_t count);
// A missed target the list writes otherwise, that form formed; fix: the command that reaches it.
std::string stored_target_text(const std::string& target, const std::string& stored,
                               long long formation_number, const std::string& fix);
// "a, b, c" for the first names, then ", and 7 more (10 in all)" when there are more.
std::string names_and_more(const std::vector<std::string>& first, std::size_t count);

// Entries named and dropped chemicals the outcome names before it says how many more there are.
inline constexpr std::size_t kOutcomeNamesShown = 20;
// Bytes of a name a note quotes before it cuts the name short.
inline constexpr std::size_t kNoteNameBytes = 40;

}  // namespace molvane

#endif  // MOLVANE_GUIDE_EXPLANATION_H_

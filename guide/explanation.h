// What a reaction did, in words: each formation with its numbers and band, and the outcome. The
// page's panel shows the same texts.
#ifndef MOLVANE_GUIDE_EXPLANATION_H_
#define MOLVANE_GUIDE_EXPLANATION_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "simulator.h"

namespace molvane {

// "H (2.20) + O (3.44): d = 1.24, polar covalent (0.5 < d < 2.1) → HO (5.64)".
std::string formation_line(const formation& step);
// The pairs the covalent pass passed over in this formation, or empty when it passed none.
std::string passed_over_line(const formation& step);
// The formation as the panel lists it: number, line, a star if it formed the target, pairs passed.
std::string formation_item(long long n, const formation& step, bool formed_target);

// "Target H2O reached after 3 formations.", or that it was listed already, or that it was not.
std::string outcome_text(const std::string& target, bool reached, long long formations);
// One chemical named to react, as the reaction's list held it when built.
struct named_entry {
  std::string name;
  std::int32_t count;
};
// The list back after a missed target: the first entries named, and the records in all.
std::string back_text(const std::vector<named_entry>& first_named, std::size_t records);
// The chemicals the reaction dropped: the first names and how many in all.
std::string dropped_text(const std::vector<std::string>& first_names, std::size_t count);
// Said when a reaction missed a target not written as stored, though the stored form formed.
std::string stored_target_text(const std::string& target, const std::string& stored,
                               long long formation_number);

// Entries named and dropped chemicals the outcome names before it says how many more there are.
inline constexpr std::size_t kOutcomeNamesShown = 20;

}  // namespace molvane

#endif  // MOLVANE_GUIDE_EXPLANATION_H_

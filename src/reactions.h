#ifndef MOLVANE_REACTIONS_H_
#define MOLVANE_REACTIONS_H_

#include "bonding.h"

namespace molvane {

// One bonding pass as the reaction search calls it.
using bonding_pass = int (Molvane::*)(Molvane::chemical_list&, Molvane::element_map&);

// The passes in the order every step of the reaction search tries them.
inline constexpr bonding_pass kPassOrder[] = {
    &Molvane::polar_covalent_bonding,
    &Molvane::covalent_bonding,
    &Molvane::ionic_bonding,
};

}  // namespace molvane

#endif  // MOLVANE_REACTIONS_H_

#include "simulator.h"

namespace molvane {

Molvane* sim = nullptr;

std::int32_t Molvane::draw_element_id() {
  // Unsigned arithmetic wraps where signed would overflow.
  next_element_id = static_cast<std::int32_t>(static_cast<std::uint32_t>(next_element_id) + 1u);
  return next_element_id;
}

std::int32_t Molvane::draw_chemical_id() {
  next_chemical_id = static_cast<std::int32_t>(static_cast<std::uint32_t>(next_chemical_id) + 1u);
  return next_chemical_id;
}

}  // namespace molvane

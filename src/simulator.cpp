#include "simulator.h"

#include <chrono>
#include <random>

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

std::uint64_t process_seed() {
  static const std::uint64_t seed = [] {
    std::uint64_t drawn = 0;
    try {
      std::random_device device;
      drawn = static_cast<std::uint64_t>(device()) << 32 ^ device();
    } catch (...) {
      // Without a random device, the clock and an address still differ from run to run.
    }
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    return drawn ^ static_cast<std::uint64_t>(ticks) ^ reinterpret_cast<std::uintptr_t>(&drawn);
  }();
  return seed;
}

}  // namespace molvane

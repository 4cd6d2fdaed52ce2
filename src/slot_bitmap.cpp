/*
 * Keeps two levels of bits in step: set() and reset() change a slot's word, then its summary bit.
 * next_set() relies on that to jump over empty words. Storage grows in set() and is not shrunk by
 * reset().
 */
#include "slot_bitmap.h"

#include <bit>

namespace molvane {

namespace {

constexpr std::uint64_t bit(std::size_t n) {
  return std::uint64_t{1} << (n % 64);
}

// The bits of word from bit n on.
constexpr std::uint64_t from_bit(std::uint64_t word, std::size_t n) {
  return word & (~std::uint64_t{0} << (n % 64));
}

}  // namespace

void slot_bitmap::set(std::uint32_t slot) {
  // Slot 4200 is bit 40 of word 65, which summary word 1 tracks in its bit 1.
  const std::size_t w = slot / 64;
  if (w >= words_.size()) {
    words_.resize(w + 1);
    summary_.resize(w / 64 + 1);
  }
  words_[w] |= bit(slot);
  summary_[w / 64] |= bit(w);
}

void slot_bitmap::reset(std::uint32_t slot) {
  const std::size_t w = slot / 64;
  if (w >= words_.size()) return;
  words_[w] &= ~bit(slot);
  // Other slots may still share the word; clearing its summary bit too early would hide them from
  // next_set().
  if (words_[w] == 0) summary_[w / 64] &= ~bit(w);
}

std::size_t slot_bitmap::next_word(std::size_t w) const {
  for (std::size_t s = w / 64; s < summary_.size(); ++s) {
    // Only the first summary word is masked, as later ones lie wholly past w.
    const std::uint64_t words = s == w / 64 ? from_bit(summary_[s], w) : summary_[s];
    if (words != 0) return s * 64 + static_cast<std::size_t>(std::countr_zero(words));
  }
  return words_.size();
}

std::uint32_t slot_bitmap::next_set(std::uint32_t from) const {
  std::size_t w = from / 64;
  if (w >= words_.size()) return kNone;
  std::uint64_t bits = from_bit(words_[w], from);
  if (bits == 0) {
    w = next_word(w + 1);
    if (w >= words_.size()) return kNone;
    bits = words_[w];
  }
  return static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
}

void slot_bitmap::swap(slot_bitmap& other) noexcept {
  words_.swap(other.words_);
  summary_.swap(other.summary_);
}

}  // namespace molvane

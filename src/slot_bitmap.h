#ifndef MOLVANE_SLOT_BITMAP_H_
#define MOLVANE_SLOT_BITMAP_H_

#include <cstdint>
#include <vector>

namespace molvane {

// A set of slot numbers, walked in increasing order at a cost of the members plus one summary
// bit per 64 words: a bit per slot, and a summary word whose bit says which words are not zero.
class slot_bitmap {
 public:
  // What next_set gives when no slot follows.
  static constexpr std::uint32_t kNone = 0xffffffff;

  // Adds the slot, or takes it out.
  void set(std::uint32_t slot);
  void reset(std::uint32_t slot);
  // The first slot in the set at or after from, or kNone.
  std::uint32_t next_set(std::uint32_t from) const;
  // Exchanges the contents with other.
  void swap(slot_bitmap& other) noexcept;

 private:
  // The first word at or after word w that is not zero, or words_.size().
  std::size_t next_word(std::size_t w) const;

  std::vector<std::uint64_t> words_;
  std::vector<std::uint64_t> summary_;
};

}  // namespace molvane

#endif  // MOLVANE_SLOT_BITMAP_H_

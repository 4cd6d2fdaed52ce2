#ifndef MOLVANE_BLOCK_STORE_H_
#define MOLVANE_BLOCK_STORE_H_

#include <cstdint>
#include <utility>
#include <vector>

namespace molvane {

// Elements in blocks that never move once full, so growing never copies the whole store. The
// first block grows as it fills, so a short store stays small: a push may move the elements of
// the first block, and references into the store do not outlive a push.
template <class T>
class block_store {
 public:
  // The element at index i.
  T& operator[](std::uint32_t i) { return blocks_[i / kBlock][i % kBlock]; }
  const T& operator[](std::uint32_t i) const { return blocks_[i / kBlock][i % kBlock]; }
  // Number of elements.
  std::uint32_t size() const { return size_; }
  // Appends value and returns its index.
  std::uint32_t push(T value) {
    if (size_ % kBlock == 0 && size_ / kBlock == blocks_.size()) {
      blocks_.emplace_back();
      if (blocks_.size() > 1) blocks_.back().reserve(kBlock);
    }
    blocks_.back().push_back(std::move(value));
    return size_++;
  }
  // Exchanges the contents with other.
  void swap(block_store& other) noexcept {
    blocks_.swap(other.blocks_);
    std::swap(size_, other.size_);
  }

 private:
  static constexpr std::uint32_t kBlock = 2048;
  std::vector<std::vector<T>> blocks_;
  std::uint32_t size_ = 0;
};

}  // namespace molvane

#endif  // MOLVANE_BLOCK_STORE_H_

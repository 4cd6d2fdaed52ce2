// Inputs built against the program as it was before its tables were keyed and its value index
// balanced at random: they reproduce the fixed name hash and the fixed priority sequence.
//   shapes colliding-names N   N canonical names C<a>H<b>N<c>O<d> whose fixed hash falls in the
//                              first 256 of 2^18 buckets
//   shapes priority-ranks N    for each of the first N fixed priorities, its rank among them
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::uint32_t fixed_name_hash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;
  std::uint64_t h = 0xcbf29ce484222325ULL ^ name.size();
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + i, 8);
    h = (h ^ word) * kMultiplier;
    h ^= h >> 29;
  }
  std::uint64_t tail = 0;
  if (i < name.size()) std::memcpy(&tail, name.data() + i, name.size() - i);
  h = (h ^ tail) * kMultiplier;
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

void colliding_names(long wanted) {
  char name[64];
  for (int a = 2;; ++a) {
    for (int b = 2; b < 200; ++b) {
      for (int c = 2; c < 200; ++c) {
        for (int d = 2; d < 200; ++d) {
          const int length = std::snprintf(name, sizeof name, "C%dH%dN%dO%d", a, b, c, d);
          if ((fixed_name_hash(std::string_view(name, length)) & ((1u << 18) - 1)) >= 256) continue;
          std::puts(name);
          if (--wanted == 0) return;
        }
      }
    }
  }
}

void priority_ranks(std::size_t count) {
  std::vector<std::uint32_t> priorities;
  std::uint32_t seed = 2463534242u;
  for (std::size_t i = 0; i < count; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 17;
    seed ^= seed << 5;
    priorities.push_back(seed);
  }
  std::vector<std::uint32_t> sorted = priorities;
  std::sort(sorted.begin(), sorted.end());
  for (const std::uint32_t p : priorities) {
    std::printf("%zu\n", static_cast<std::size_t>(
                             std::lower_bound(sorted.begin(), sorted.end(), p) - sorted.begin()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "colliding-names") == 0) {
    colliding_names(std::atol(argv[2]));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "priority-ranks") == 0) {
    priority_ranks(static_cast<std::size_t>(std::atol(argv[2])));
    return 0;
  }
  std::fprintf(stderr, "usage: shapes colliding-names N | priority-ranks N\n");
  return 2;
}

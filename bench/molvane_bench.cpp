#include <benchmark/benchmark.h>

#include "chemicals.h"

namespace {

void BM_CanonicalFormula(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(molvane::canonical_formula("C2H5OHNaClH2SO4"));
}
BENCHMARK(BM_CanonicalFormula);

}  // namespace

BENCHMARK_MAIN();

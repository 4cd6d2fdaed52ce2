#include <benchmark/benchmark.h>

#include <iostream>
#include <streambuf>
#include <string>

#include "bonding.h"
#include "chemicals.h"
#include "elements.h"

namespace {

using molvane::Molvane;

// Swallows the passes' trace lines so the benchmark measures the work, not a terminal.
class null_buffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// A simulator for the records to draw numbers from, and stdout sent nowhere.
class bench_setup {
 public:
  bench_setup() : saved_(std::cout.rdbuf(&sink_)) { molvane::sim = &simulator_; }
  ~bench_setup() {
    std::cout.rdbuf(saved_);
    molvane::sim = nullptr;
  }

 private:
  Molvane simulator_;
  null_buffer sink_;
  std::streambuf* saved_;
};

Molvane::element_map table() {
  Molvane::element_map elements;
  const std::pair<const char*, double> rows[] = {{"H", 2.20},  {"C", 2.55},  {"O", 3.44},
                                                 {"Na", 0.93}, {"Cl", 3.16}, {"S", 2.58}};
  for (const auto& [symbol, value] : rows) {
    Molvane::element e;
    e.symbol = symbol;
    e.electronegativity = value;
    elements[symbol] = e;
  }
  return elements;
}

void BM_ComputeName(benchmark::State& state) {
  bench_setup setup;
  Molvane::chemical c;
  for (auto _ : state) {
    c.name = "C2H5OHNaClH2SO4";
    c.compute_name();
    benchmark::DoNotOptimize(c.name);
  }
}
BENCHMARK(BM_ComputeName);

void BM_ElectronegativityScan(benchmark::State& state) {
  bench_setup setup;
  const Molvane::element_map elements = table();
  const std::string formula = "NaClHOCSHONaCl2";
  for (auto _ : state) {
    benchmark::DoNotOptimize(molvane::formula_electronegativity(formula, elements));
  }
}
BENCHMARK(BM_ElectronegativityScan);

// A list of the given length as a long reaction leaves it: all but the last two entries emptied.
Molvane::chemical_list grown_list(std::int64_t length) {
  Molvane::chemical_list list;
  for (std::int64_t i = 0; i + 2 < length; ++i) list.push_back(Molvane::chemical());
  for (const auto& [symbol, value] : {std::pair{"H", 2.20}, std::pair{"Cl", 3.16}}) {
    Molvane::chemical reactant;
    reactant.name = symbol;
    reactant.count = 1 << 30;
    reactant.electronegativity = value;
    list.push_back(reactant);
  }
  return list;
}

// One polar covalent pass that forms ClH and merges it, on a list mostly of emptied entries.
void BM_PolarPassOnGrownList(benchmark::State& state) {
  bench_setup setup;
  Molvane::element_map elements = table();
  Molvane::chemical_list list = grown_list(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        molvane::run_bonding_pass(list, elements, molvane::kPolarCovalentRule));
}
BENCHMARK(BM_PolarPassOnGrownList)->Arg(10)->Arg(10000);

// One ionic pass that finds no pair among live entries of equal electronegativity.
void BM_IonicPassFindingNothing(benchmark::State& state) {
  bench_setup setup;
  Molvane::element_map elements = table();
  Molvane::chemical_list list;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    Molvane::chemical c;
    c.name = "C" + std::to_string(i + 2);
    c.count = 1;
    c.electronegativity = 2.55;
    list.push_back(c);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(molvane::run_bonding_pass(list, elements, molvane::kIonicRule));
}
BENCHMARK(BM_IonicPassFindingNothing)->Arg(10)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();

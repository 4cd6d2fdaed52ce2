#ifndef MOLVANE_TESTS_TEST_SUPPORT_H_
#define MOLVANE_TESTS_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <clocale>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app.h"
#include "chemicals.h"
#include "console.h"
#include "elements.h"

namespace molvane::testing {

// A fresh simulator for each test, with the console streams swapped for strings.
class console_test : public ::testing::Test {
 protected:
  void SetUp() override {
    sim = &simulator;
    saved_in_ = std::cin.rdbuf(input_.rdbuf());
    saved_out_ = std::cout.rdbuf(output_.rdbuf());
    saved_err_ = std::cerr.rdbuf(errors_.rdbuf());
  }
  void TearDown() override {
    std::cin.rdbuf(saved_in_);
    std::cout.rdbuf(saved_out_);
    std::cerr.rdbuf(saved_err_);
    std::cin.clear();
    sim = nullptr;
  }
  // Replaces what standard input holds.
  void feed(const std::string& text) {
    input_.str(text);
    input_.clear();
    std::cin.clear();
  }
  // Everything written to standard output so far.
  std::string printed() const { return output_.str(); }
  // Everything written to standard error so far.
  std::string printed_errors() const { return errors_.str(); }
  // Forgets what was written to standard output so far.
  void forget_output() { output_.str(""); }
  // Forgets what was written to standard error so far.
  void forget_errors() { errors_.str(""); }

  Molvane simulator;

 private:
  std::istringstream input_;
  std::ostringstream output_;
  std::ostringstream errors_;
  std::streambuf* saved_in_ = nullptr;
  std::streambuf* saved_out_ = nullptr;
  std::streambuf* saved_err_ = nullptr;
};

// Sets LC_CTYPE for as long as it lives.
class ctype_locale {
 public:
  explicit ctype_locale(const char* name) : saved_(std::setlocale(LC_CTYPE, nullptr)) {
    set_ = std::setlocale(LC_CTYPE, name) != nullptr;
  }
  ~ctype_locale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  ctype_locale(const ctype_locale&) = delete;
  ctype_locale& operator=(const ctype_locale&) = delete;
  // Whether the locale was there to be set.
  bool set() const { return set_; }

 private:
  std::string saved_;
  bool set_ = false;
};

// One entry as tests write it: formula, count, electronegativity.
struct entry {
  std::string name;
  std::int32_t count;
  double electronegativity;
};

// Builds a list of newly numbered chemicals in the given order.
inline Molvane::chemical_list make_list(const std::vector<entry>& entries) {
  Molvane::chemical_list list;
  for (const entry& e : entries) {
    Molvane::chemical c;
    c.name = e.name;
    c.count = e.count;
    c.electronegativity = e.electronegativity;
    list.push_back(c);
  }
  return list;
}

// Describes a list front to back as "name count electronegativity; ...", emptied as "emptied".
inline std::string describe(const Molvane::chemical_list& list) {
  std::ostringstream out;
  for (auto p = list.front(); p != nullptr; p = list.next(p)) {
    const chemical_view c = list.at(p);
    if (p != list.front()) out << "; ";
    out << (c.name.empty() ? "emptied" : c.name) << ' ' << c.count << ' ' << c.electronegativity;
  }
  return out.str();
}

// The ids of a list, front to back.
inline std::vector<std::int32_t> ids_of(const Molvane::chemical_list& list) {
  std::vector<std::int32_t> ids;
  for (auto p = list.front(); p != nullptr; p = list.next(p)) ids.push_back(list.at(p).id);
  return ids;
}

// Describes what a front end is told of a formation, one entry as
// "name value @place before>after [emptied|new]".
inline std::string describe(const formation& f) {
  std::ostringstream out;
  auto side = [&](const formation_entry& e, const char* changed) {
    out << e.name << ' ' << e.electronegativity << " @" << e.place << ' ' << e.count_before << '>'
        << e.count_after << (e.emptied_or_new ? changed : "");
  };
  out << f.pass << ": ";
  side(f.first, " emptied");
  out << " + ";
  side(f.partner, " emptied");
  out << ", d=" << f.difference << " -> ";
  side(f.product, " new");
  out << "; passed over " << f.passed_over_count;
  for (const passed_over_pair& p : f.passed_over) {
    out << ", " << p.first << '+' << p.partner << '=' << p.product << " d=" << p.difference;
  }
  return out.str();
}

// An element table holding the given symbols and values.
inline Molvane::element_map make_elements(const std::vector<std::pair<std::string, double>>& rows) {
  Molvane::element_map elements;
  for (const auto& [symbol, value] : rows) {
    Molvane::element e;
    e.symbol = symbol;
    e.name = symbol;
    e.electronegativity = value;
    elements[symbol] = e;
  }
  return elements;
}

}  // namespace molvane::testing

#endif  // MOLVANE_TESTS_TEST_SUPPORT_H_

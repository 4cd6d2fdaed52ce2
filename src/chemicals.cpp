#include "chemicals.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "console.h"

namespace molvane {

namespace {

constexpr std::int32_t kCountMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kCountMin = std::numeric_limits<std::int32_t>::min();

bool is_lower(char c) {
  return c >= 'a' && c <= 'z';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Appends one digit to a subscript, holding at the 32-bit maximum instead of overflowing.
std::int32_t append_digit(std::int32_t subscript, char digit) {
  const std::int32_t d = digit - '0';
  if (subscript > (kCountMax - d) / 10) return kCountMax;
  return subscript * 10 + d;
}

// Symbols up to this length are looked up without asking how long the table's longest one is.
constexpr std::size_t kShortSymbol = 8;

std::size_t longest_symbol_of(const Molvane::element_map& elements) {
  std::size_t longest = 1;
  for (const auto& [symbol, element] : elements) longest = std::max(longest, symbol.size());
  return longest;
}

}  // namespace

Molvane::chemical::chemical() : id(sim->draw_chemical_id()) {}

void Molvane::chemical::compute_name() {
  name = canonical_formula(name);
}

std::string canonical_formula(const std::string& name) {
  if (name.empty()) return name;
  // Totals by symbol, kept sorted in byte order. Symbols are one or two bytes, so they are
  // views into the name; a formula has few distinct symbols, so a sorted vector beats a map.
  // The vector is reused across calls: this runs three times for every formation.
  static std::vector<std::pair<std::string_view, std::int32_t>> totals;
  totals.clear();
  const std::string_view text = name;
  std::size_t i = 0;
  while (i < text.size()) {
    // A symbol is any byte plus at most one lower-case letter; its digits are its subscript.
    const std::size_t start = i++;
    if (i < text.size() && is_lower(text[i])) ++i;
    const std::string_view symbol = text.substr(start, i - start);
    std::int32_t subscript = 1;
    if (i < text.size() && is_digit(text[i])) {
      subscript = 0;
      while (i < text.size() && is_digit(text[i])) subscript = append_digit(subscript, text[i++]);
    }
    auto at =
        std::lower_bound(totals.begin(), totals.end(), symbol,
                         [](const auto& entry, std::string_view s) { return entry.first < s; });
    if (at == totals.end() || at->first != symbol) at = totals.insert(at, {symbol, 0});
    at->second = saturating_add(at->second, subscript);
  }
  std::string canonical;
  canonical.reserve(name.size() + 8);
  char digits[16];
  for (const auto& [symbol, total] : totals) {
    if (total <= 0) continue;
    canonical += symbol;
    if (total > 1)
      canonical.append(digits, std::to_chars(digits, digits + sizeof digits, total).ptr);
  }
  return canonical;
}

struct Molvane::chemical_list::node {
  chemical value;
  // Insertion number: orders entries of equal name.
  std::uint64_t seq = 0;
  node* prev = nullptr;
  node* next = nullptr;
  node* live_prev = nullptr;
  node* live_next = nullptr;
  // The entries of the same non-empty name, in list order.
  node* same_prev = nullptr;
  node* same_next = nullptr;
};

Molvane::chemical_list::chemical_list(const chemical_list& other) {
  for (position p = other.front(); p != nullptr; p = other.next(p)) push_back(p->value);
}

Molvane::chemical_list& Molvane::chemical_list::operator=(const chemical_list& other) {
  if (this == &other) return *this;
  chemical_list copy(other);
  swap(copy);
  return *this;
}

Molvane::chemical_list::chemical_list(chemical_list&& other) noexcept {
  swap(other);
}

Molvane::chemical_list& Molvane::chemical_list::operator=(chemical_list&& other) noexcept {
  if (this == &other) return *this;
  chemical_list taken(std::move(other));
  swap(taken);
  return *this;
}

void Molvane::chemical_list::swap(chemical_list& other) noexcept {
  std::swap(head_, other.head_);
  std::swap(tail_, other.tail_);
  std::swap(live_head_, other.live_head_);
  std::swap(live_tail_, other.live_tail_);
  std::swap(size_, other.size_);
  std::swap(live_size_, other.live_size_);
  std::swap(next_seq_, other.next_seq_);
  by_name_.swap(other.by_name_);
  empty_named_.swap(other.empty_named_);
  by_value_.swap(other.by_value_);
}

indexed_entry Molvane::chemical_list::as_indexed(position p) const {
  return {p->seq, p->value.id, p};
}

const value_index& Molvane::chemical_list::by_value() {
  if (by_value_ == nullptr) {
    by_value_ = std::make_unique<value_index>();
    for (position p = live_head_; p != nullptr; p = p->live_next) {
      by_value_->insert(p->value.electronegativity, as_indexed(p));
    }
  }
  return *by_value_;
}

void Molvane::chemical_list::set_aside(position p) {
  by_value_->set_aside(p->value.electronegativity, p->seq, p->value.id);
}

void Molvane::chemical_list::put_back(position p) {
  by_value_->insert(p->value.electronegativity, as_indexed(p));
}

Molvane::chemical_list::~chemical_list() {
  clear();
}

Molvane::chemical_list::position Molvane::chemical_list::next(position p) const {
  return p->next;
}

Molvane::chemical_list::position Molvane::chemical_list::front_live() const {
  return live_head_;
}

Molvane::chemical_list::position Molvane::chemical_list::next_live(position p) const {
  return p->live_next;
}

const Molvane::chemical& Molvane::chemical_list::at(position p) const {
  return p->value;
}

Molvane::chemical_list::position Molvane::chemical_list::find(const std::string& name) const {
  if (name.empty()) return empty_named_.empty() ? nullptr : empty_named_.begin()->second;
  const auto found = by_name_.find(name);
  if (found == by_name_.end()) return nullptr;
  return found->second.first;
}

void Molvane::chemical_list::push_back(const chemical& c) {
  position p = new node{c, next_seq_++};
  p->prev = tail_;
  (tail_ != nullptr ? tail_->next : head_) = p;
  tail_ = p;
  ++size_;
  index(p);
}

void Molvane::chemical_list::erase(position p) {
  unindex(p);
  (p->prev != nullptr ? p->prev->next : head_) = p->next;
  (p->next != nullptr ? p->next->prev : tail_) = p->prev;
  delete p;
  --size_;
}

void Molvane::chemical_list::clear() {
  for (position p = head_; p != nullptr;) {
    position next = p->next;
    delete p;
    p = next;
  }
  head_ = tail_ = live_head_ = live_tail_ = nullptr;
  size_ = 0;
  live_size_ = 0;
  by_name_.clear();
  empty_named_.clear();
  by_value_.reset();
}

void Molvane::chemical_list::add_count(position p, std::int32_t delta) {
  p->value.count = saturating_add(p->value.count, delta);
}

void Molvane::chemical_list::empty_entry(position p) {
  unindex(p);
  p->value = chemical();
  index(p);
}

void Molvane::chemical_list::link_live_at_back(position p) {
  // Names never become non-empty again, so live entries only ever join at the back.
  p->live_prev = live_tail_;
  p->live_next = nullptr;
  (live_tail_ != nullptr ? live_tail_->live_next : live_head_) = p;
  live_tail_ = p;
  ++live_size_;
}

void Molvane::chemical_list::unlink_live(position p) {
  (p->live_prev != nullptr ? p->live_prev->live_next : live_head_) = p->live_next;
  (p->live_next != nullptr ? p->live_next->live_prev : live_tail_) = p->live_prev;
  p->live_prev = p->live_next = nullptr;
  --live_size_;
}

// An entry is known to the lookups its name calls for: the empty-name map, or its name's chain,
// the live order and (once built) the value index.
void Molvane::chemical_list::index(position p) {
  if (p->value.name.empty()) {
    empty_named_.emplace(p->seq, p);
    return;
  }
  link_live_at_back(p);
  if (by_value_ != nullptr) by_value_->insert(p->value.electronegativity, as_indexed(p));
  same_name& chain = by_name_[p->value.name];
  p->same_prev = chain.last;
  p->same_next = nullptr;
  (chain.last != nullptr ? chain.last->same_next : chain.first) = p;
  chain.last = p;
}

void Molvane::chemical_list::unindex(position p) {
  if (p->value.name.empty()) {
    empty_named_.erase(p->seq);
    return;
  }
  unlink_live(p);
  if (by_value_ != nullptr) by_value_->erase(p->value.electronegativity, p->seq, p->value.id);
  const auto found = by_name_.find(p->value.name);
  same_name& chain = found->second;
  (p->same_prev != nullptr ? p->same_prev->same_next : chain.first) = p->same_next;
  (p->same_next != nullptr ? p->same_next->same_prev : chain.last) = p->same_prev;
  p->same_prev = p->same_next = nullptr;
  if (chain.first == nullptr) by_name_.erase(found);
}

std::int32_t saturating_add(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = static_cast<std::int64_t>(a) + b;
  if (sum > kCountMax) return kCountMax;
  if (sum < kCountMin) return kCountMin;
  return static_cast<std::int32_t>(sum);
}

std::int32_t parse_count(const std::string& word) {
  // strtol reads what atoi reads, but holds at its bounds where atoi would be undefined.
  const long long value = std::strtoll(word.c_str(), nullptr, 10);
  if (value > kCountMax) return kCountMax;
  if (value < kCountMin) return kCountMin;
  return static_cast<std::int32_t>(value);
}

double formula_electronegativity(const std::string& formula, const Molvane::element_map& elements) {
  // Symbols are matched greedily: a character and every lower-case letter after it. A text that
  // matches nothing stays pending and swallows the rest, so nothing after it is recognised.
  // The pending text is always a run of the formula, from pending_start to the current byte.
  // Once the pending text is longer than every symbol it can match nothing more, whatever follows.
  const std::string_view text = formula;
  std::size_t pending_start = 0;
  std::size_t longest_symbol = 0;
  double sum = 0.0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i + 1 < text.size() && is_lower(text[i + 1])) continue;
    const std::size_t pending_length = i + 1 - pending_start;
    if (pending_length > kShortSymbol) {
      if (longest_symbol == 0) longest_symbol = longest_symbol_of(elements);
      if (pending_length > longest_symbol) break;
    }
    const auto found = elements.find(text.substr(pending_start, pending_length));
    if (found == elements.end()) continue;
    sum += found->second.electronegativity;
    pending_start = i + 1;
  }
  return sum;
}

void add_chem(Molvane::chemical_list& chemicals, const Molvane::chemical& c) {
  out_line("add_chem(", c.name, ")");
  const Molvane::chemical_list::position existing = chemicals.find(c.name);
  if (existing != nullptr) {
    chemicals.add_count(existing, c.count);
  } else {
    chemicals.push_back(c);
  }
}

void Molvane::input(chemical_list& chemicals, element_map& elements) {
  out_line("please enter a chemical...");
  out_line("ex: CO2 for carbon dioxide...");
  out_prompt("input> ");
  chemical entered;
  read_word(entered.name, word_kind::formula);
  out_line("please enter the number of them you have...");
  out_prompt("intpu> ");
  std::string count_word;
  read_word(count_word, word_kind::count);
  entered.count = parse_count(count_word);
  entered.electronegativity = formula_electronegativity(entered.name, elements);
  entered.compute_name();
  entered.compute_name();
  add_chem(chemicals, entered);
}

}  // namespace molvane

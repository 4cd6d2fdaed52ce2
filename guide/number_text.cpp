#include "number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace molvane {

namespace {

// Room for every digit of a double's exact value (767 significant digits at most) and more.
constexpr int kExactDigits = 1000;

// Adds one unit in the last place to a text of decimal digits (a point may stand among them).
void add_last_unit(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// printf's formatting of x, rounded to the nearest: the browser build's library has no to_chars
// for doubles.
std::string printed(const char* format, int precision, double x) {
  std::string text(static_cast<std::size_t>(kExactDigits) + 400, '\0');
  const int length = std::snprintf(text.data(), text.size(), format, precision, x);
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  return text;
}

// Takes one unit from the last place of such a text; false when its first digit would become 0.
bool take_last_unit(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '0') {
      --digits[i];
      return digits[0] != '0';
    }
    digits[i] = '9';
  }
  return false;
}

double read_number(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// Whether a (not negative) lies exactly halfway between two values of six significant digits.
// Such a value has exactly seven, the last a 5; seven is set to them.
bool halfway_at_six_digits(double a, std::string& seven) {
  seven = printed("%.*e", 6, a);
  if (seven[7] != '5') return false;
  const std::string exact = printed("%.*e", kExactDigits, a);
  return exact.find_first_not_of('0', 8) == exact.find('e');
}

// x to six significant digits, read back; a tie goes away from zero, as the script rounds it.
double six_digits(double x) {
  if (x == 0) return 0;
  const double a = std::fabs(x);
  std::string seven;
  double rounded;
  if (halfway_at_six_digits(a, seven)) {
    // "d.dddddd5e+X": six digits, one unit more, then the exponent.
    std::string digits = seven.substr(0, 1) + seven.substr(2, 5);
    int exponent = std::atoi(seven.c_str() + seven.find('e') + 1);
    add_last_unit(digits);
    if (digits.size() > 6) {
      digits.pop_back();
      ++exponent;
    }
    rounded = read_number(digits + "e" + std::to_string(exponent - 5));
  } else {
    rounded = read_number(printed("%.*e", 5, a));
  }
  return x < 0 ? -rounded : rounded;
}

// a (not negative, below 1e21) with two decimals; a tie goes up, as the script rounds it. A tie
// is a value of three decimals ending in 5, which as a double is an odd number of eighths.
std::string two_decimals(double a) {
  const double eighths = a * 8;
  if (std::floor(eighths) == eighths && std::fmod(eighths, 2.0) == 1.0) {
    std::string digits = printed("%.*f", 3, a);
    digits.pop_back();
    add_last_unit(digits);
    return digits;
  }
  return printed("%.*f", 2, a);
}

// The shortest digits that read back as x (positive, finite), the nearest to x among them, and
// the power of ten of the first: x is about 0.d1d2... times 10^(power + 1).
std::string shortest_digits(double x, int& power) {
  // Seventeen digits always read back, so the loop ends by then.
  for (int precision = 0;; ++precision) {
    // printf gives the nearest text of this length; where the doubles' spacing changes (at a
    // power of two) a neighbour of it may read back when it does not.
    const std::string nearest = printed("%.*e", precision, x);
    const std::size_t e = nearest.find('e');
    std::string best;
    for (int step : {0, 1, -1}) {
      std::string mantissa = nearest.substr(0, e);
      if (step == 1) add_last_unit(mantissa);
      if (step == -1 && !take_last_unit(mantissa)) continue;
      if (read_number(mantissa + nearest.substr(e)) == x) {
        best = mantissa + nearest.substr(e);
        break;
      }
    }
    if (!best.empty()) {
      power = std::atoi(best.c_str() + best.find('e') + 1);
      std::string digits;
      for (const char c : best.substr(0, best.find('e'))) {
        if (c != '.') digits += c;
      }
      // A unit added to 9.99 gives 10.0: one digit more, and one power up.
      if (digits.size() > static_cast<std::size_t>(precision) + 1) {
        digits.pop_back();
        ++power;
      }
      while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
      return digits;
    }
  }
}

// The texts one function gave for the values it met last, by the values' bits: an explanation names
// the same few values at every formation of a reaction, and working a text out afresh costs
// thousands of instructions in printf and strtod.
class remembered_texts {
 public:
  // The text of x, worked out by make when x is not remembered.
  template <class Make>
  const std::string& of(double x, Make make) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    entry& slot = entries_[(bits * 0x9e3779b97f4a7c15ULL) >> (64 - kSlotBits)];
    if (slot.used && slot.bits == bits) return slot.text;
    // Forgotten first, so that memory running out while the text is stored leaves no wrong one.
    slot.used = false;
    slot.text = make(x);
    slot.bits = bits;
    slot.used = true;
    return slot.text;
  }

 private:
  static constexpr unsigned kSlotBits = 6;
  struct entry {
    std::uint64_t bits = 0;
    bool used = false;
    std::string text;
  };
  std::array<entry, std::size_t{1} << kSlotBits> entries_;
};

// The texts the page's report gives for values that are not numbers.
std::string not_finite_text(double x) {
  if (std::isnan(x)) return "nan";
  return x > 0 ? "inf" : "-inf";
}

// value_text and difference_text as worked out afresh.
std::string work_out_value_text(double x) {
  if (!std::isfinite(x)) return not_finite_text(x);
  const double six = six_digits(x);
  if (std::fabs(x) >= 1e21) return script_number(six);
  const std::string fixed = (x < 0 ? "-" : "") + two_decimals(std::fabs(x));
  return read_number(fixed) == six ? fixed : script_number(six);
}

std::string work_out_difference_text(double d) {
  if (!std::isfinite(d)) return not_finite_text(d);
  return script_number(six_digits(d));
}

}  // namespace

std::string script_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (x == 0) return "0";
  if (x < 0) return "-" + script_number(-x);
  int power = 0;
  const std::string digits = shortest_digits(x, power);
  // The value is 0.digits times 10^n.
  const int n = power + 1;
  const int k = static_cast<int>(digits.size());
  if (k <= n && n <= 21) return digits + std::string(static_cast<std::size_t>(n - k), '0');
  if (0 < n && n <= 21) {
    return digits.substr(0, static_cast<std::size_t>(n)) + "." +
           digits.substr(static_cast<std::size_t>(n));
  }
  if (-6 < n && n <= 0) return "0." + std::string(static_cast<std::size_t>(-n), '0') + digits;
  const std::string exponent = (n - 1 >= 0 ? "e+" : "e-") + std::to_string(std::abs(n - 1));
  if (k == 1) return digits + exponent;
  return digits.substr(0, 1) + "." + digits.substr(1) + exponent;
}

namespace {

// Each format's memory: the same value gives the same text through every function that writes it.
remembered_texts& remembered_values() {
  static remembered_texts remembered;
  return remembered;
}

remembered_texts& remembered_differences() {
  static remembered_texts remembered;
  return remembered;
}

}  // namespace

std::string value_text(double x) {
  return remembered_values().of(x, work_out_value_text);
}

std::string difference_text(double d) {
  return remembered_differences().of(d, work_out_difference_text);
}

void append_value_text(std::string& out, double x) {
  out += remembered_values().of(x, work_out_value_text);
}

void append_difference_text(std::string& out, double d) {
  out += remembered_differences().of(d, work_out_difference_text);
}

void append_integer(std::string& out, long long n) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, n);
  out.append(digits, end.ptr);
}

std::string grouped(long long n) {
  const std::string digits = std::to_string(n);
  const std::size_t first = n < 0 ? 1 : 0;
  std::string text = digits.substr(0, first);
  for (std::size_t i = first; i < digits.size(); ++i) {
    if (i > first && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string counted(long long n, const char* one, const char* many) {
  return grouped(n) + " " + (n == 1 ? one : many);
}

}  // namespace molvane

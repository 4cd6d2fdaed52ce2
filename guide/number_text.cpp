#include "number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace molvane {

namespace {

// Room for every digit of a double's exact value (767 significant digits at most) and more.
constexpr std::size_t kExactRoom = 1200;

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

double read_number(std::string_view text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Whether a (not negative) lies exactly halfway between two values of six significant digits.
// Such a value has exactly seven, the last a 5.
bool halfway_at_six_digits(double a, std::string& seven) {
  char text[kExactRoom];
  seven.assign(text,
               std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 6).ptr);
  if (seven[7] != '5') return false;
  const std::string_view exact(
      text, std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 1000).ptr);
  return exact.substr(8, exact.find('e') - 8).find_first_not_of('0') == std::string_view::npos;
}

// x to six significant digits, read back; a tie goes away from zero, as the script rounds it
// (the library would round it to even).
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
    char text[64];
    rounded = read_number(std::string_view(
        text, std::to_chars(text, text + sizeof text, a, std::chars_format::scientific, 5).ptr));
  }
  return x < 0 ? -rounded : rounded;
}

// a (not negative, below 1e21) with two decimals; a tie goes up, as the script rounds it. A tie
// is a value of three decimals ending in 5, which as a double is an odd number of eighths.
std::string two_decimals(double a) {
  char text[kExactRoom];
  const double eighths = a * 8;
  if (std::floor(eighths) == eighths && std::fmod(eighths, 2.0) == 1.0) {
    std::string digits(text,
                       std::to_chars(text, text + sizeof text, a, std::chars_format::fixed, 3).ptr);
    digits.pop_back();
    add_last_unit(digits);
    return digits;
  }
  return std::string(text,
                     std::to_chars(text, text + sizeof text, a, std::chars_format::fixed, 2).ptr);
}

// The texts the page's report gives for values that are not numbers.
std::string not_finite_text(double x) {
  if (std::isnan(x)) return "nan";
  return x > 0 ? "inf" : "-inf";
}

}  // namespace

std::string script_number(double x) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x > 0 ? "Infinity" : "-Infinity";
  if (x == 0) return "0";
  if (x < 0) return "-" + script_number(-x);
  char text[64];
  const std::string_view shortest(
      text, std::to_chars(text, text + sizeof text, x, std::chars_format::scientific).ptr);
  const std::size_t e = shortest.find('e');
  std::string digits(shortest.substr(0, 1));
  if (e > 1) digits += shortest.substr(2, e - 2);
  // The value is 0.digits times 10^n.
  int power = 0;
  // from_chars takes no plus sign.
  const std::size_t power_digits = e + (shortest[e + 1] == '+' ? 2 : 1);
  std::from_chars(shortest.data() + power_digits, shortest.data() + shortest.size(), power);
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

std::string value_text(double x) {
  if (!std::isfinite(x)) return not_finite_text(x);
  const double six = six_digits(x);
  if (std::fabs(x) >= 1e21) return script_number(six);
  const std::string fixed = (x < 0 ? "-" : "") + two_decimals(std::fabs(x));
  return read_number(fixed) == six ? fixed : script_number(six);
}

std::string difference_text(double d) {
  if (!std::isfinite(d)) return not_finite_text(d);
  return script_number(six_digits(d));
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

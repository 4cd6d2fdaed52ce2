// Numbers by the rules of the script language of browsers (its Number to string), the form both
// --explain and the page show them in.
#ifndef MOLVANE_GUIDE_NUMBER_TEXT_H_
#define MOLVANE_GUIDE_NUMBER_TEXT_H_

#include <string>

namespace molvane {

// A number as the script's String(x): shortest digits that read back, exponent from 1e21 on.
std::string script_number(double x);
// An electronegativity: two decimals when six significant digits say no more, else six digits.
std::string value_text(double x);
// A difference d: six significant digits, without trailing zeros.
std::string difference_text(double d);
// value_text(x) appended to out.
void append_value_text(std::string& out, double x);
// difference_text(d) appended to out.
void append_difference_text(std::string& out, double d);
// The decimal digits of n appended to out, as std::to_string writes them.
void append_integer(std::string& out, long long n);
// A count with thousands separated by commas ("100,000").
std::string grouped(long long n);
// "1 formation", "2 formations": the count grouped, then the word that fits it.
std::string counted(long long n, const char* one, const char* many);

}  // namespace molvane

#endif  // MOLVANE_GUIDE_NUMBER_TEXT_H_

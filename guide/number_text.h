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
// A count with thousands separated by commas ("100,000").
std::string grouped(long long n);
// "1 formation", "2 formations": the count grouped, then the word that fits it.
std::string counted(long long n, const char* one, const char* many);

}  // namespace molvane

#endif  // MOLVANE_GUIDE_NUMBER_TEXT_H_

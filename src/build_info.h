#ifndef MOLVANE_BUILD_INFO_H_
#define MOLVANE_BUILD_INFO_H_

namespace molvane {

// Credits shown in the banner; set when the program is configured.
extern const char* const kAuthorCredit;
extern const char* const kEmailCredit;
extern const char* const kWebSiteCredit;
// The build date in the form "Mar  8 2018" and the build time "14:32:25", taken when built.
extern const char* const kBuildDate;
extern const char* const kBuildTime;

}  // namespace molvane

#endif  // MOLVANE_BUILD_INFO_H_

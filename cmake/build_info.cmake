# Writes build_info.cpp with the credits and the moment of the build. Run at every build, so the
# banner shows when the program was built; SOURCE_DATE_EPOCH, when set, fixes that moment.
string(TIMESTAMP build_month "%b" UTC)
string(TIMESTAMP build_day "%d" UTC)
string(TIMESTAMP build_year "%Y" UTC)
string(TIMESTAMP build_time "%H:%M:%S" UTC)
# The day is right-aligned in two places, as in "Mar  8 2018".
string(REGEX REPLACE "^0" " " build_day "${build_day}")
set(build_date "${build_month} ${build_day} ${build_year}")

function(c_string out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out} "\"${value}\"" PARENT_SCOPE)
endfunction()

c_string(author "${AUTHOR}")
c_string(email "${EMAIL}")
c_string(website "${WEBSITE}")
c_string(date "${build_date}")
c_string(time "${build_time}")

set(content "#include \"build_info.h\"

namespace molvane {

const char* const kAuthorCredit = ${author};
const char* const kEmailCredit = ${email};
const char* const kWebSiteCredit = ${website};
const char* const kBuildDate = ${date};
const char* const kBuildTime = ${time};

}  // namespace molvane
")

# Rewriting an unchanged file would only force a needless rebuild.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old_content)
endif()
if(NOT "${old_content}" STREQUAL "${content}")
  file(WRITE "${OUTPUT}" "${content}")
endif()

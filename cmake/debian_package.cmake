# cpack -G DEB in the build folder makes molvane_<version>_<arch>.deb of what is installed, under
# /usr whatever prefix was configured: the installed manual page follows the prefix; cpack alone
# makes the web zip too, when the page is built.
set(CPACK_PACKAGE_NAME molvane)
set(CPACK_PACKAGE_VENDOR "The Molvane developers")
set(CPACK_PACKAGE_CONTACT "The Molvane developers <${MOLVANE_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Molvane developers <${MOLVANE_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive simulator of simple chemical bonding")
# The extended description, as its lines are to stand in the control file.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "At its prompt you enter chemicals as formulas with a quantity, list and"
  "remove them, and react them towards a target chemical. Three bonding passes"
  "(polar covalent, covalent and ionic, chosen by differences of"
  "electronegativity) form products step by step and print a trace of every"
  "step."
  ""
  "It reads words from standard input and writes to standard output, so a"
  "session can be typed or piped in. An element table with Pauling"
  "electronegativities and example sessions come with it.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MOLVANE_WEBSITE}")
# Dependencies as dpkg-shlibdeps finds them in the program (needs dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_MOLVANE_STRIP "${CMAKE_STRIP}")
set(CPACK_MOLVANE_DEBIAN_DIR "${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian_staging.cmake")
# With the page built, cpack also makes molvane-<version>-web.zip of it (cmake/page.cmake).
set(CPACK_GENERATOR DEB)
if(MOLVANE_BUILD_PAGE)
  list(APPEND CPACK_GENERATOR ZIP)
  set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_zip.cmake")
endif()
include(CPack)

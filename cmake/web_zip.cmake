# Read by cpack for each package it makes: the ZIP is not the install but the staged folder of
# the page, the examples and the table (cmake/page.cmake), as molvane-<version>-web.zip.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_PACKAGE_FILE_NAME "molvane-${CPACK_PACKAGE_VERSION}-web")
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
  set(CPACK_INSTALLED_DIRECTORIES "${CPACK_MOLVANE_WEB_DIR};.")
  set(CPACK_PACKAGING_INSTALL_PREFIX "/")
  set(CPACK_PRE_BUILD_SCRIPTS "")
  set(CPACK_STRIP_FILES OFF)
endif()

# The browser edition beside the program: where Emscripten is installed, the page is built in a
# folder of its own (page/) with Emscripten's toolchain, installed as share/molvane/molvane.html
# and staged with the examples and the table for cpack's molvane-<version>-web.zip. That build
# makes the page only: no tests, no native program, so nothing builds the page again.
option(MOLVANE_BUILD_PAGE "Build the browser edition too, where Emscripten is installed" ON)
set(emscripten_toolchain "/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake")
if(MOLVANE_BUILD_PAGE)
  find_program(EMXX em++)
  if(NOT EMXX OR NOT EXISTS "${emscripten_toolchain}")
    message(STATUS "Not built: the page (no Emscripten: install emscripten)")
    set(MOLVANE_BUILD_PAGE OFF)
  endif()
endif()
if(NOT MOLVANE_BUILD_PAGE)
  return()
endif()
message(STATUS "The page: built with ${EMXX} into page/molvane.html")

# Debian's Emscripten finds its Node.js modules there.
set(node_path "$ENV{NODE_PATH}")
if(node_path STREQUAL "" AND EXISTS /usr/share/nodejs)
  set(node_path /usr/share/nodejs)
endif()
set(with_node_path "${CMAKE_COMMAND}" -E env "NODE_PATH=${node_path}")
set(page_dir "${PROJECT_BINARY_DIR}/page")
include(ExternalProject)
ExternalProject_Add(molvane_page_build
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${page_dir}"
  CONFIGURE_COMMAND ${with_node_path} "${CMAKE_COMMAND}" -S <SOURCE_DIR> -B <BINARY_DIR>
    -G "${CMAKE_GENERATOR}" "-DCMAKE_TOOLCHAIN_FILE=${emscripten_toolchain}"
    -DCMAKE_BUILD_TYPE=Release -DMOLVANE_BUILD_TESTS=OFF -DMOLVANE_BUILD_BENCHMARKS=OFF
    -DMOLVANE_PAGE_TESTS=OFF
  BUILD_COMMAND ${with_node_path} "${CMAKE_COMMAND}" --build <BINARY_DIR> --target molvane_page
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${page_dir}/molvane.html")
# Optional, so that installing after building the program alone still works, without the page.
install(FILES "${page_dir}/molvane.html" DESTINATION "${CMAKE_INSTALL_DATADIR}/molvane" OPTIONAL)

# What a teacher puts on a school server or a USB stick: the page, the examples, the table and the
# teachers' guide.
set(web_zip_dir "${PROJECT_BINARY_DIR}/web-zip")
file(GLOB example_sessions "${PROJECT_SOURCE_DIR}/examples/*.txt")
file(GLOB lesson_sessions "${PROJECT_SOURCE_DIR}/examples/lessons/*.txt")
add_custom_target(molvane_web_zip_files ALL
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${web_zip_dir}"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${web_zip_dir}/examples/lessons"
  COMMAND "${CMAKE_COMMAND}" -E copy "${page_dir}/molvane.html"
    "${PROJECT_SOURCE_DIR}/elements.csv" "${PROJECT_SOURCE_DIR}/doc/teaching.md" "${web_zip_dir}"
  COMMAND "${CMAKE_COMMAND}" -E copy ${example_sessions} "${web_zip_dir}/examples"
  COMMAND "${CMAKE_COMMAND}" -E copy ${lesson_sessions} "${web_zip_dir}/examples/lessons"
  COMMENT "Staging the page, the examples and the table for the web zip"
  VERBATIM)
add_dependencies(molvane_web_zip_files molvane_page_build)
set(CPACK_MOLVANE_WEB_DIR "${web_zip_dir}")

# Run by cpack before it packs the staged files into the .deb: strips the program as Debian does
# and adds what Debian asks of a package's documentation (a machine-readable copyright file in
# place of the license, a compressed changelog and manual page) and the lintian overrides.

# Without dpkg-shlibdeps, cpack would make a package that names no dependency at all.
find_program(shlibdeps dpkg-shlibdeps)
if(NOT shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps is missing: it computes the package's dependencies (dpkg-dev)")
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(sources "${CPACK_MOLVANE_DEBIAN_DIR}")
set(docs "${root}/share/doc/molvane")
set(overrides "${root}/share/lintian/overrides")

# gzip -9n: best compression, no name or time stamp, so the package is reproducible.
function(compress source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip ${source} failed: ${status}")
  endif()
  file(CHMOD "${target}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# What cpack's strip leaves and Debian's drops: the compiler's notes.
execute_process(COMMAND "${CPACK_MOLVANE_STRIP}" --remove-section=.comment --remove-section=.note
  --strip-unneeded "${root}/bin/molvane" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "strip failed: ${status}")
endif()

set(page "${root}/share/man/man1/molvane.1")
compress("${page}" "${page}.gz")
file(REMOVE "${page}" "${docs}/LICENSE")
compress("${sources}/changelog" "${docs}/changelog.gz")
file(MAKE_DIRECTORY "${overrides}")
file(CHMOD "${root}/share/lintian" "${overrides}" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
  OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY_FILE "${sources}/copyright" "${docs}/copyright")
file(COPY_FILE "${sources}/lintian-overrides" "${overrides}/molvane")
# The page's own override, only where the page is packaged: an unused override is a warning too.
if(EXISTS "${root}/share/molvane/molvane.html")
  file(READ "${sources}/lintian-overrides-page" page_overrides)
  file(APPEND "${overrides}/molvane" "${page_overrides}")
endif()
file(CHMOD "${docs}/copyright" "${overrides}/molvane" FILE_PERMISSIONS OWNER_READ OWNER_WRITE
  GROUP_READ WORLD_READ)

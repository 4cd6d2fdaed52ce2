# Run at install time: writes the manual page for the prefix this install goes to (the configured
# one, cmake --install --prefix, or the package's), so that it names the folders its files are in.
# Set by the install rule: MANUAL_PAGE_IN, MANUAL_PAGE_WORK_DIR, MANUAL_DIR, DATA_DIR and DOC_DIR
# (relative).
set(MOLVANE_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${DATA_DIR}/molvane")
set(MOLVANE_DOC_DIR "${CMAKE_INSTALL_PREFIX}/${DOC_DIR}")
# One folder per destination, so that installs running side by side do not share the page.
string(MD5 destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(page "${MANUAL_PAGE_WORK_DIR}/${destination}/molvane.1")
configure_file("${MANUAL_PAGE_IN}" "${page}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${MANUAL_DIR}" TYPE FILE FILES "${page}")

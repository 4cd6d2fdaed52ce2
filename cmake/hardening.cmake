# Hardening of optimised builds, as Debian builds its packages: fortified libc calls, a stack
# protector, relocations made read-only and bound at start-up, and a position-independent program.
# Debug builds (the sanitizers') and the fuzzers go without: fortify needs optimisation and would
# bypass the sanitizers' checks.
option(MOLVANE_HARDENING "Harden optimised builds (fortify, stack protector, relro, now, PIE)" ON)
if(MOLVANE_HARDENING AND NOT EMSCRIPTEN AND NOT MOLVANE_BUILD_FUZZERS)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  # The compiler may define _FORTIFY_SOURCE itself; undefine it first so that ours is no redefinition.
  add_compile_options("$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
  add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")
endif()

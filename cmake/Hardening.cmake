# Both programs may start setuid root or with cap_sys_rawio, so everything is
# built the way Debian hardens such programs: stack protector, fortified C
# library calls (they need optimisation), control-flow protection, a
# position-independent executable, and the relocations resolved at start and
# then made read-only.
include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -fcf-protection)
if(NOT TAVIX_SANITIZE)
  # A definition from the environment's flags is replaced, not doubled.
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
endif()
add_link_options(-Wl,-z,relro -Wl,-z,now)

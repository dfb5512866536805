# Hardening of every target after this point in optimised builds (Release, RelWithDebInfo,
# MinSizeRel), as Debian's policy asks of packaged programs: fortified C library calls, stack
# protector, position-independent executables, and read-only relocations bound at start-up.
# Sanitizer builds go without: the sanitizers replace the fortified calls and need their own layout.
option(QUILLMARSH_HARDENING "Harden optimised builds (fortify, stack protector, PIE, RELRO and BIND_NOW)" ON)
if(NOT QUILLMARSH_HARDENING OR QUILLMARSH_SANITIZE)
    return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(quillmarshOptimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
# _FORTIFY_SOURCE needs optimisation, hence the optimised builds only; a definition from elsewhere
# (dpkg-buildflags) is replaced, not doubled.
add_compile_options("$<${quillmarshOptimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2;-fstack-protector-strong>")
add_link_options("$<${quillmarshOptimised}:LINKER:-z,relro;LINKER:-z,now>")

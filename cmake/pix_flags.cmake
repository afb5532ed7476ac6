# pix_flags: the one set of warning, hardening and fuzzing flags. Every target built here links
# it (PRIVATE), so a library, program, test or fuzz target gets the same flags, and nothing is
# set for the whole build (CMAKE_CXX_FLAGS stays the caller's, as the sanitizer builds give it).
add_library(pix_flags INTERFACE)
target_compile_options(pix_flags INTERFACE -Wall -Wextra -Wpedantic)

# On Windows every program (and test program) carries a manifest whose code page is UTF-8, so
# that its command line, file names and messages are UTF-8 as on other systems (Windows 10
# 1903 and later, and wine, honour it).
if(WIN32)
  target_sources(pix_flags INTERFACE
    "$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${PROJECT_SOURCE_DIR}/common/utf8_manifest.rc>")
endif()

# Fuzz targets (fuzz/, clang only): all code is built with coverage for libFuzzer and with
# AddressSanitizer and UndefinedBehaviorSanitizer, stopping at the first fault.
option(PIXTOOLS_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)
if(PIXTOOLS_FUZZ)
  target_compile_options(pix_flags INTERFACE
    -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  target_link_options(pix_flags INTERFACE -fsanitize=address,undefined)
endif()

# The hardening Debian expects of a package's programs, where the compiler takes it: stack
# protector, read-only relocations bound at start, position-independent executables, and checked
# string and memory calls. _FORTIFY_SOURCE works only with optimisation, so Debug goes without
# it; sanitizer and fuzz builds go without all of it, so that nothing clashes with their runtime.
option(PIXTOOLS_HARDENING "Build with the hardening flags of Debian packages" ON)
if(PIXTOOLS_HARDENING AND NOT PIXTOOLS_FUZZ AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize")
  include(CheckCXXCompilerFlag)
  include(CheckCXXSourceCompiles)
  include(CheckPIESupported)
  check_cxx_compiler_flag(-fstack-protector-strong PIXTOOLS_HAVE_STACK_PROTECTOR)
  if(PIXTOOLS_HAVE_STACK_PROTECTOR)
    target_compile_options(pix_flags INTERFACE -fstack-protector-strong)
    # mingw-w64 keeps the protector's runtime in libssp, which only the flag links.
    if(WIN32)
      target_link_options(pix_flags INTERFACE -fstack-protector-strong)
    endif()
  endif()
  set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,relro,-z,now)
  check_cxx_source_compiles("int main() { return 0; }" PIXTOOLS_HAVE_RELRO_NOW)
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(PIXTOOLS_HAVE_RELRO_NOW)
    target_link_options(pix_flags INTERFACE -Wl,-z,relro,-z,now)
  endif()
  # Every target that links pix_flags is built position-independent (and the programs linked
  # as such) where the toolchain can.
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set_property(TARGET pix_flags PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)
  endif()
  # -U first: some compilers define their own level, and a second definition would warn.
  set(CMAKE_REQUIRED_FLAGS -O2)
  check_cxx_compiler_flag(-D_FORTIFY_SOURCE=2 PIXTOOLS_HAVE_FORTIFY)
  unset(CMAKE_REQUIRED_FLAGS)
  if(PIXTOOLS_HAVE_FORTIFY)
    set(optimised "$<OR:$<CONFIG:Release>,$<CONFIG:RelWithDebInfo>,$<CONFIG:MinSizeRel>>")
    target_compile_options(pix_flags INTERFACE "$<${optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  endif()
endif()

# Cross-building the programs for 64-bit Windows with Debian's mingw-w64 (the posix-thread
# variant, g++-mingw-w64-x86-64-posix, whose std::mutex GoogleTest needs):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DCMAKE_PREFIX_PATH=<libspng's prefix>
# packaging/windows/build.sh does all of it, libspng, libarchive, libzip, expat and zlib included. The programs are linked
# with the C and C++ runtime inside (-static), so that they import only system DLLs; the tests
# run under wine, found here as the emulator that CTest and GoogleTest's discovery start them in.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(PIX_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${PIX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${PIX_MINGW}-windres)

# Libraries and headers come from the mingw tree and the prefixes given, never from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${PIX_MINGW} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# pkg-config reads only the .pc files of the prefixes given (the libraries built for Windows),
# not the host's.
set(pix_pkg_config_dirs)
foreach(prefix IN LISTS CMAKE_PREFIX_PATH)
  list(APPEND pix_pkg_config_dirs ${prefix}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" pix_pkg_config_dirs "${pix_pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${pix_pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

find_program(PIX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(PIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PIX_WINE})
endif()

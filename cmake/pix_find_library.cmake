# pix_find_library: the one lookup of a C library the formats are built on (libspng, libzip,
# expat, libarchive), made an INTERFACE target that a folder's library links.
#   pix_find_library(<target> NAME <name> FOR <what it is needed for> PKG_CONFIG <module>
#     HEADER <header> LIBRARY <name to link with>
#     DEBIAN <package> FEDORA <package> HOMEBREW <package> [STATIC_WHERE_INSTALLED])
# Where pkg-config knows the module, the target links the global imported target
# PkgConfig::<MODULE> (global, as the programs, tests and fuzz targets that link the folder's
# library are defined in other folders). On a system that is the library installed; in the
# Windows cross build, whose toolchain (cmake/mingw-w64-x86_64.cmake) lets pkg-config read only
# the prefixes given, it is the static library that packaging/windows/build.sh built into
# BUILD_DIR/deps, with the .pc file it wrote there. Without pkg-config or the module, the header
# and the library are looked up in the usual places (<MODULE>_INCLUDE_DIR, <MODULE>_LIBRARY);
# found nowhere, the configure stops with how to install it.
# With STATIC_WHERE_INSTALLED, the static library lib<LIBRARY>.a is linked in place of the
# shared one where it is installed and pkg-config knows the module, with the libraries its
# static listing names (--as-needed leaves out those that what is linked does not call). They
# are taken as installed, by the name to link with or, where only the runtime package is
# installed, by its file; all of them must be found, else the shared one is used.
function(pix_find_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STATIC_WHERE_INSTALLED"
    "NAME;FOR;PKG_CONFIG;HEADER;LIBRARY;DEBIAN;FEDORA;HOMEBREW" "")
  string(TOUPPER ${arg_PKG_CONFIG} prefix)

  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${arg_PKG_CONFIG})
  endif()
  add_library(${target} INTERFACE)

  set(static_usable FALSE)
  if(arg_STATIC_WHERE_INSTALLED)
    find_library(${prefix}_STATIC_LIBRARY NAMES lib${arg_LIBRARY}.a)
    set(static_dependencies "")
    if(TARGET PkgConfig::${prefix} AND ${prefix}_STATIC_LIBRARY)
      set(static_usable TRUE)
      foreach(dependency ${${prefix}_STATIC_LIBRARIES})
        if(NOT dependency STREQUAL arg_LIBRARY)
          find_library(PIX_${prefix}_NEEDS_${dependency}
            NAMES ${dependency} lib${dependency}.so.1 lib${dependency}.so.2 lib${dependency}.so.8)
          if(PIX_${prefix}_NEEDS_${dependency})
            list(APPEND static_dependencies ${PIX_${prefix}_NEEDS_${dependency}})
          else()
            set(static_usable FALSE)
          endif()
        endif()
      endforeach()
    endif()
  endif()

  if(static_usable)
    target_include_directories(${target} INTERFACE ${${prefix}_INCLUDE_DIRS})
    # Where its header wants to be told it is linked statically (as LIBARCHIVE_STATIC on Windows).
    target_compile_options(${target} INTERFACE ${${prefix}_STATIC_CFLAGS_OTHER})
    target_link_libraries(${target} INTERFACE ${${prefix}_STATIC_LIBRARY} ${static_dependencies})
    target_link_options(${target} INTERFACE LINKER:--as-needed)
  elseif(TARGET PkgConfig::${prefix})
    target_link_libraries(${target} INTERFACE PkgConfig::${prefix})
  else()
    find_path(${prefix}_INCLUDE_DIR ${arg_HEADER})
    find_library(${prefix}_LIBRARY ${arg_LIBRARY})
    if(NOT ${prefix}_INCLUDE_DIR OR NOT ${prefix}_LIBRARY)
      message(FATAL_ERROR "${arg_NAME} (${arg_FOR}) was not found. Install it (Debian and "
        "Ubuntu: apt-get install ${arg_DEBIAN}; Fedora: dnf install ${arg_FEDORA}; Homebrew: "
        "brew install ${arg_HOMEBREW}) and configure again.")
    endif()
    target_include_directories(${target} INTERFACE ${${prefix}_INCLUDE_DIR})
    target_link_libraries(${target} INTERFACE ${${prefix}_LIBRARY})
  endif()
endfunction()

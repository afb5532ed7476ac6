#!/bin/sh
# The Windows release in one command, on Debian 12 (as root, or with sudo for the packages):
#   packaging/windows/build.sh [--tests] [BUILD_DIR]
# cross-builds the programs for 64-bit Windows into BUILD_DIR (default build-windows) and makes
# BUILD_DIR/pixtools-VERSION-windows-x86_64.zip: the .exe files (the C and C++ runtime and the
# libraries linked in, so that they import only system DLLs), the manual pages as text, the
# README and the licences. With --tests, the tests are built too and run under wine.
#
# What it needs is installed through .ci/install-missing: mingw-w64 (posix threads), mingw's
# zlib, cmake, groff and dpkg-dev; with --tests, wine and GoogleTest's sources. Debian has no
# mingw libspng, libarchive, libzip or expat: their source packages (the versions Debian 12
# builds, with Debian's patches) are fetched with apt-get source through a deb-src list of the
# machine's own suite kept in BUILD_DIR/deps/apt, so that the system's apt sources stay as they
# are, and built static with mingw's zlib. They are kept in BUILD_DIR/deps and not fetched or
# built again.
set -eu
cd "$(dirname "$0")/../.."

tests=OFF
if [ "${1:-}" = --tests ]; then
    tests=ON
    shift
fi
build=${1:-build-windows}
mingw=x86_64-w64-mingw32
sysroot=/usr/$mingw
toolchain="$PWD/cmake/mingw-w64-x86_64.cmake"
jobs=${JOBS:-$(nproc)}

.ci/install-missing $mingw-g++-posix:g++-mingw-w64-x86-64-posix $sysroot/lib/libz.a:libz-mingw-w64-dev \
    cmake:cmake groff:groff-base dpkg-source:dpkg-dev
if [ "$tests" = ON ]; then
    .ci/install-missing /usr/lib/wine/wine64:wine64 /usr/src/googletest/CMakeLists.txt:googletest
fi

mkdir -p "$build/deps"
deps=$(cd "$build/deps" && pwd)
apt_dir="$deps/apt"
apt_options="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt_dir/sources
    -o Dir::State::Lists=$apt_dir/lists -o Debug::NoLocking=1 -qq"

# fetch_source PACKAGE: unpacks Debian's source package PACKAGE, with its patches, into
# $deps/PACKAGE; sets source_dir to it and version to its upstream version.
fetch_source() {
    if ! ls "$apt_dir/lists" 2>/dev/null | grep -q Sources; then
        rm -rf "$apt_dir"
        mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources"
        # The machine's suite and archive, as its own apt sources name them (deb822 or one-line).
        suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
        archive=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '!/security/ {print $2; exit}')
        [ -n "$archive" ] || archive=$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
            awk '!/security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}')
        [ -n "$archive" ] || archive=http://deb.debian.org/debian
        printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: %s\n' \
            "$archive" "$suite" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg \
            >"$apt_dir/sources/source.sources"
        # shellcheck disable=SC2086
        apt-get $apt_options update
    fi
    rm -rf "$deps/$1" "$apt_dir/source"
    mkdir -p "$apt_dir/source"
    # shellcheck disable=SC2086
    (cd "$apt_dir/source" && apt-get $apt_options source --download-only "$1" 2>/dev/null)
    dsc=$(ls "$apt_dir/source"/*.dsc 2>/dev/null | head -n 1)
    [ -n "$dsc" ] || { echo "build.sh: Debian's source package $1 was not found" >&2; exit 1; }
    # apt-get checked the files against the archive's signed index.
    dpkg-source --no-check -x "$dsc" "$deps/$1" >/dev/null
    source_dir="$deps/$1"
    version=$(sed -n 's/^Version: \([^-]*\).*/\1/p' "$dsc")
}

# pkg_config NAME DESCRIPTION CFLAGS LIBS: the .pc file that the programs' build finds NAME by.
pkg_config() {
    printf 'prefix=%s\nName: %s\nDescription: %s %s, static\nVersion: %s\nCflags: -I${prefix}/include %s\nLibs: -L${prefix}/lib %s\n' \
        "$deps" "$1" "$2" "$version" "$version" "$3" "$4" >"$deps/lib/pkgconfig/$1.pc"
}

mkdir -p "$deps/include" "$deps/lib/pkgconfig" "$deps/licenses"
# zlib's static library alone in the prefix's folder, found before the sysroot's import library
# of zlib's DLL, which -lz would pick there.
cp "$sysroot/lib/libz.a" "$deps/lib/"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$deps/licenses/zlib.txt"

# libspng (PNG): its one file spng.c.
if [ ! -f "$deps/lib/libspng.a" ]; then
    fetch_source libspng
    $mingw-gcc-posix -O2 -DSPNG_STATIC -c "$source_dir/spng/spng.c" -o "$deps/spng.o"
    $mingw-ar rcs "$deps/lib/libspng.a" "$deps/spng.o"
    cp "$source_dir/spng/spng.h" "$deps/include/"
    cp "$source_dir/LICENSE" "$deps/licenses/libspng.txt"
    pkg_config spng libspng -DSPNG_STATIC "-lspng -lz"
    rm -rf "$source_dir" "$deps/spng.o"
fi

# libarchive (pixset's LZH and ZIP archives) and libzip (pixset -O's OpenRaster files), with
# zlib and nothing else: Debian has no mingw bzip2, lzma or zstd, so on Windows a ZIP entry
# packed with one of those is refused as one of an unknown method is.
static_options="-DCMAKE_TOOLCHAIN_FILE=$toolchain -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF
    -DZLIB_LIBRARY=$deps/lib/libz.a -DZLIB_INCLUDE_DIR=$sysroot/include"
if [ ! -f "$deps/lib/libarchive.a" ]; then
    fetch_source libarchive
    # shellcheck disable=SC2086
    cmake -S "$source_dir" -B "$deps/build-libarchive" $static_options -DENABLE_TEST=OFF -DENABLE_TAR=OFF \
        -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_OPENSSL=OFF -DENABLE_LIBB2=OFF -DENABLE_LZ4=OFF \
        -DENABLE_LZO=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_BZip2=OFF -DENABLE_LIBXML2=OFF \
        -DENABLE_EXPAT=OFF -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_CNG=OFF -DENABLE_ICONV=OFF \
        -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_WERROR=OFF -DPOSIX_REGEX_LIB=NONE >/dev/null
    cmake --build "$deps/build-libarchive" -j "$jobs" --target archive_static >/dev/null
    cp "$(find "$deps/build-libarchive" -name 'libarchive*.a' | head -n 1)" "$deps/lib/libarchive.a"
    cp "$source_dir/libarchive/archive.h" "$source_dir/libarchive/archive_entry.h" "$deps/include/"
    cp "$source_dir/COPYING" "$deps/licenses/libarchive.txt"
    pkg_config libarchive libarchive -DLIBARCHIVE_STATIC "-larchive -lz -lbcrypt"
    rm -rf "$source_dir" "$deps/build-libarchive"
fi
if [ ! -f "$deps/lib/libzip.a" ]; then
    fetch_source libzip
    # shellcheck disable=SC2086
    cmake -S "$source_dir" -B "$deps/build-libzip" $static_options -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF \
        -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF \
        -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF \
        -DBUILD_DOC=OFF >/dev/null
    cmake --build "$deps/build-libzip" -j "$jobs" --target zip >/dev/null
    cp "$(find "$deps/build-libzip" -name 'libzip*.a' | head -n 1)" "$deps/lib/libzip.a"
    cp "$source_dir/lib/zip.h" "$(find "$deps/build-libzip" -name zipconf.h | head -n 1)" "$deps/include/"
    cp "$source_dir/LICENSE" "$deps/licenses/libzip.txt"
    pkg_config libzip libzip -DZIP_STATIC "-lzip -lz -lbcrypt"
    rm -rf "$source_dir" "$deps/build-libzip"
fi
# expat (pixset -N's stack.xml).
if [ ! -f "$deps/lib/libexpat.a" ]; then
    fetch_source expat
    # Debian's patches test "#if XML_DTD == 1", as its autotools build defines it; the CMake
    # build's header would define it empty.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$source_dir/expat/expat_config.h.cmake"
    # shellcheck disable=SC2086
    cmake -S "$source_dir/expat" -B "$deps/build-expat" $static_options -DEXPAT_SHARED_LIBS=OFF \
        -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
        -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF >/dev/null
    cmake --build "$deps/build-expat" -j "$jobs" --target expat >/dev/null
    cp "$(find "$deps/build-expat" -name 'libexpat*.a' | head -n 1)" "$deps/lib/libexpat.a"
    cp "$source_dir/expat/lib/expat.h" "$source_dir/expat/lib/expat_external.h" "$deps/include/"
    cp "$source_dir/expat/COPYING" "$deps/licenses/expat.txt"
    pkg_config expat expat -DXML_STATIC "-lexpat"
    rm -rf "$source_dir" "$deps/build-expat"
fi
rm -rf "$apt_dir"

# GoogleTest, cross-built from Debian's sources, for the tests.
if [ "$tests" = ON ] && [ ! -f "$deps/lib/libgtest.a" ]; then
    cmake -S /usr/src/googletest -B "$deps/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$deps/googletest" -j "$jobs" >/dev/null
    cmake --install "$deps/googletest" >/dev/null
    rm -rf "$deps/googletest"
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$deps" -DBUILD_TESTING="$tests" >/dev/null
cmake --build "$build" -j "$jobs"
(cd "$build" && cpack -G ZIP >/dev/null)
ls "$build"/pixtools-*-windows-x86_64.zip
if [ "$tests" = ON ]; then
    # The first program wine runs makes its prefix (~/.wine; about 10 s alone): made here, alone,
    # so that the tests started together do not all wait on it (up to 200 s in CI). wineboot
    # returns once it is made.
    WINEDEBUG=-all /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
    # A test that wine did not end after it had passed (seen under load: its output whole, its
    # process never gone) times out; such a test is run once more.
    WINEDEBUG=-all ctest --test-dir "$build" -j "$jobs" --timeout 300 --repeat after-timeout:2 \
        --output-on-failure --no-tests=error
fi

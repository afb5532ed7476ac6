#!/bin/sh
# The Windows release in one command, on Debian 12 (as root, or with sudo for the packages):
#   packaging/windows/build.sh [--tests] [BUILD_DIR]
# cross-builds the programs for 64-bit Windows into BUILD_DIR (default build-windows) and makes
# BUILD_DIR/pixtools-VERSION-windows-x86_64.zip: the .exe files (the C and C++ runtime, libspng
# and zlib linked in, so that they import only system DLLs), the manual pages as text, the README
# and the licences. With --tests, the tests are built too and run under wine.
#
# What it needs is installed through .ci/install-missing: mingw-w64 (posix threads), mingw's
# zlib, cmake and groff; with --tests, wine and GoogleTest's sources. Debian has no mingw
# libspng: its source package (libspng 0.7.3, the version Debian 12 builds) is fetched with
# apt-get source, through a deb-src list of the machine's own suite kept in BUILD_DIR, so that
# the system's apt sources stay as they are, and its one file spng.c is built static with
# mingw's zlib. Both are kept in BUILD_DIR/deps and not fetched or built again.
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

.ci/install-missing $mingw-g++-posix:g++-mingw-w64-x86-64-posix $sysroot/lib/libz.a:libz-mingw-w64-dev \
    cmake:cmake groff:groff-base
if [ "$tests" = ON ]; then
    .ci/install-missing /usr/lib/wine/wine64:wine64 /usr/src/googletest/CMakeLists.txt:googletest
fi

mkdir -p "$build/deps"
deps=$(cd "$build/deps" && pwd)
spng_version=0.7.3

# libspng from Debian's source package.
if [ ! -f "$deps/lib/libspng.a" ]; then
    apt_dir="$deps/apt"
    rm -rf "$apt_dir"
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources" "$apt_dir/source"
    # The machine's suite and archive, as its own apt sources name them (deb822 or one-line).
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    archive=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '!/security/ {print $2; exit}')
    [ -n "$archive" ] || archive=$(grep -hs '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
        awk '!/security/ {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}')
    [ -n "$archive" ] || archive=http://deb.debian.org/debian
    cat >"$apt_dir/sources/source.sources" <<EOF
Types: deb-src
URIs: $archive
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    apt_options="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt_dir/sources \
        -o Dir::State::Lists=$apt_dir/lists -o Debug::NoLocking=1 -qq"
    # shellcheck disable=SC2086
    apt-get $apt_options update
    # shellcheck disable=SC2086
    (cd "$apt_dir/source" && apt-get $apt_options source --download-only "libspng=$spng_version-*" 2>/dev/null ||
        apt-get $apt_options source --download-only libspng)
    orig=$(ls "$apt_dir/source"/libspng_"$spng_version".orig.tar.* 2>/dev/null | head -n 1)
    [ -n "$orig" ] || { echo "build.sh: Debian's source package of libspng $spng_version was not found" >&2; exit 1; }
    rm -rf "$deps/libspng-$spng_version"
    tar -xf "$orig" -C "$deps"
    src="$deps/libspng-$spng_version/spng"
    mkdir -p "$deps/include" "$deps/lib/pkgconfig" "$deps/licenses"
    $mingw-gcc-posix -O2 -DSPNG_STATIC -c "$src/spng.c" -o "$deps/spng.o"
    $mingw-ar rcs "$deps/lib/libspng.a" "$deps/spng.o"
    cp "$src/spng.h" "$deps/include/"
    cp "$deps/libspng-$spng_version/LICENSE" "$deps/licenses/libspng.txt"
    # zlib's static library alone in the prefix's folder, found before the sysroot's import
    # library of zlib's DLL, which -lz would pick there.
    cp "$sysroot/lib/libz.a" "$deps/lib/"
    cp /usr/share/doc/libz-mingw-w64-dev/copyright "$deps/licenses/zlib.txt"
    cat >"$deps/lib/pkgconfig/spng.pc" <<EOF
prefix=$deps
Name: spng
Description: libspng $spng_version, static, with zlib
Version: $spng_version
Cflags: -I\${prefix}/include -DSPNG_STATIC
Libs: -L\${prefix}/lib -lspng -lz
EOF
    rm -rf "$apt_dir" "$deps/spng.o"
fi

# GoogleTest, cross-built from Debian's sources, for the tests.
if [ "$tests" = ON ] && [ ! -f "$deps/lib/libgtest.a" ]; then
    cmake -S /usr/src/googletest -B "$deps/googletest" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build "$deps/googletest" -j "${JOBS:-$(nproc)}" >/dev/null
    cmake --install "$deps/googletest" >/dev/null
    rm -rf "$deps/googletest"
fi

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$deps" -DBUILD_TESTING="$tests" >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
(cd "$build" && cpack -G ZIP >/dev/null)
ls "$build"/pixtools-*-windows-x86_64.zip
if [ "$tests" = ON ]; then
    WINEDEBUG=-all ctest --test-dir "$build" -j "${JOBS:-$(nproc)}" --timeout 300 --output-on-failure --no-tests=error
fi

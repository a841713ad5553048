#!/usr/bin/env bash
# Cross-builds the libraries the Windows programs link statically from Debian's own source
# packages (tinyxml2, libmodbus, nlohmann-json3, libxlsxwriter; serial ports use the Win32 calls directly):
# windows-deps.sh BUILD_DIR. They go to BUILD_DIR/deps (include/, lib/, lib/pkgconfig/,
# licences/) once; a folder that already has them is reused. Debian's source
# index is enabled from the machine's own apt sources when it is missing
# (scripts/debian-source-index.sh).
set -Eeuo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$(pwd)
build_dir=$(realpath -m "$1")
deps=$build_dir/deps
stamp=$deps/.complete
[ -f "$stamp" ] && exit 0

triple=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)
sources=$deps/src
mkdir -p "$sources" "$deps/licences"
# The builds' output, shown only when one fails.
log=$deps/build.log
: >"$log"
trap 'echo "windows-deps.sh: a build failed; the end of $log:" >&2; tail -n 30 "$log" >&2' ERR

# Unpacks a source package into $sources/NAME and prints that folder.
fetch() {
    local name=$1
    if [ ! -d "$sources/$name" ]; then
        local work
        work=$(mktemp -d "$sources/fetch.XXXXXX")
        if ! (cd "$work" && apt-get source -qq "$name" >"$work.log" 2>&1); then
            echo "windows-deps.sh: the source package $name could not be fetched:" >&2
            cat "$work.log" >&2
            exit 1
        fi
        local unpacked
        unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)
        rm -f "$work.log"
        mv "$unpacked" "$sources/$name"
        rm -rf "$work"
    fi
    # The package's licence travels with the zip.
    cp "$sources/$name/debian/copyright" "$deps/licences/$name.txt"
    echo "$sources/$name"
}

cmake_build() {
    local src=$1
    shift
    cmake -S "$src" -B "$src/build-mingw" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DCMAKE_PREFIX_PATH="$deps" \
        -DBUILD_SHARED_LIBS=OFF "$@" >>"$log" 2>&1
    cmake --build "$src/build-mingw" -j"$jobs" >>"$log" 2>&1
    cmake --install "$src/build-mingw" >>"$log" 2>&1
}

autotools_build() {
    local src=$1
    shift
    (
        cd "$src"
        [ -x configure ] || autoreconf -fi >>"$log" 2>&1
        mkdir -p build-mingw && cd build-mingw
        ../configure -q --host=$triple --prefix="$deps" --enable-static --disable-shared \
            CC=$triple-gcc-posix "$@" >>"$log" 2>&1
        make -s -j"$jobs" >>"$log" 2>&1
        make -s install >>"$log" 2>&1
    )
}

./scripts/debian-source-index.sh tinyxml2

src=$(fetch tinyxml2)
cmake_build "$src" -Dtinyxml2_BUILD_TESTING=OFF

src=$(fetch libmodbus)
autotools_build "$src" --disable-tests --without-documentation

# vela-sim's device file reader: headers only.
src=$(fetch nlohmann-json3)
cmake_build "$src" -DJSON_BuildTests=OFF -DJSON_Install=ON

# zlib for the workbook writer comes from Debian's libz-mingw-w64-dev.
src=$(fetch libxlsxwriter)
cmake_build "$src" -DUSE_STATIC_MSVC_RUNTIME=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF

touch "$stamp"

#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64 into build-windows/ (or the folder given)
# and packs korvan-windows-x64.zip there: korvanctl.exe, vela-sim.exe, Measlex.dll,
# Makerlex.dll, the templates, the help page, the licences and README-Windows.txt.
# The dependencies are cross-built from Debian's source packages once per build folder
# (scripts/windows-deps.sh). Install the tools with `scripts/install-deps.sh windows`.
# When the Windows Qt cache is complete (scripts/windows-qt.sh, which this script never runs),
# the desktop program korvan.exe is built too and the zip carries it with the Qt DLLs and
# plugins it loads, their licences and where their sources come from.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=$(realpath -m "${1:-build-windows}")
shift $(($# > 0 ? 1 : 0))

./scripts/windows-deps.sh "$dir"
deps=$dir/deps
# pkg-config answers with the cross-built libraries only, never the host's.
export PKG_CONFIG_LIBDIR=$deps/lib/pkgconfig
export PKG_CONFIG_PATH=
export PKG_CONFIG_SYSROOT_DIR=
# Only a complete cache counts (its stamp is written last); without one, no desktop program.
prefixes=$deps
desktop=(-DKORVAN_DESKTOP=OFF)
if qt=$(./scripts/windows-qt.sh --complete); then
    prefixes="$deps;$qt"
    host_cmake_dir=$(dirname "$(dirname "$(realpath /usr/lib/*/cmake/Qt6/Qt6Config.cmake)")")
    desktop=(-DKORVAN_DESKTOP=ON -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir")
fi
cmake -S . -B "$dir/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$prefixes" "${desktop[@]}" -DKORVAN_WERROR=ON "$@" >/dev/null
cmake --build "$dir/build" -j"$(nproc)"

# The zip: one folder, everything beside the programs, as they expect it.
bin=$dir/build/bin
stage=$dir/zip/korvan
rm -rf "$dir/zip"
mkdir -p "$stage/licences"
cp "$bin"/korvanctl.exe "$bin"/vela-sim.exe "$bin"/Measlex.dll "$bin"/Makerlex.dll "$stage"/
cp "$bin"/*.ini "$bin"/Korvan.html "$stage"/
cp LICENSE "$stage"/LICENSE.txt
for licence in "$deps"/licences/*.txt; do
    cp "$licence" "$stage/licences/"
done
# Linked in statically too: zlib, the MinGW-w64 runtime and GCC's libstdc++ and libgcc.
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$stage/licences/zlib.txt"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licences/mingw-w64.txt"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licences/gcc-runtime.txt"
cp packaging/windows/README-Windows.txt "$stage"/
if [ -n "${qt:-}" ]; then
    ./scripts/windows-qt-bundle.sh "$bin/korvan.exe" "$qt" "$stage"
    # What only the desktop program loads beside itself: the about box's picture, the news page.
    cp "$bin"/TrevikCompany.png "$stage"/
    cp -r "$bin"/advertising_bottom "$stage"/
    cat packaging/windows/README-Windows-desktop.txt >>"$stage"/README-Windows.txt
fi
# Windows' own editors expect CRLF line ends in the texts meant for reading.
sed -i 's/$/\r/' "$stage"/README-Windows.txt "$stage"/LICENSE.txt
rm -f "$dir/korvan-windows-x64.zip"
(cd "$dir/zip" && zip -qr -X "$dir/korvan-windows-x64.zip" korvan)
echo "$dir/korvan-windows-x64.zip"

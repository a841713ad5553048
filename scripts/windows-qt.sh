#!/usr/bin/env bash
# Cross-builds the Qt the Windows desktop program needs, from Debian's own source packages
# (qt6-base, qt6-svg, qt6-charts, the version of the machine's Qt, whose tools the cross build
# runs), with the mingw-w64 toolchain file: windows-qt.sh [CACHE_DIR].
#
# The cache lives outside the clone (by default ~/.cache/korvan/qt-VERSION-mingw, or
# $KORVAN_QT_CACHE) and is shared by every clone and build folder:
#   qt/         the Windows Qt: bin/*.dll, plugins/, lib/cmake/ (CMAKE_PREFIX_PATH of korvan.exe)
#   licences/   each source package's copyright and Qt's licence texts
#   SOURCES.txt where the sources come from
#   src/, build/  the unpacked sources and the build folders, kept so that an interrupted run
#               continues where it stopped
#   .complete   written last: only a cache with it counts as built
# A complete cache makes the script do nothing. Only what Korvan loads is built: Core, Gui,
# Widgets, Network (with the Schannel TLS back end), OpenGL and OpenGLWidgets (Qt Charts needs
# them), Test (the window tests), Svg, Charts, the Windows platform plugin, the Windows style
# and the SVG image and icon plugins; PNG is built into Gui. The libraries are DLLs (LGPL-3.0)
# with the compiler's runtime linked in, so they need no MinGW DLL beside them.
# $KORVAN_QT_ONLY="qt6-base ..." builds only the source packages named and leaves the cache
# incomplete (no stamp). $KORVAN_QT_JOBS sets the parallel jobs (default: the number of
# cores), $KORVAN_QT_LOG the log of the builds (default: CACHE_DIR/build.log).
set -Eeuo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
root=$(pwd)

# `windows-qt.sh --complete [CACHE_DIR]` builds nothing: it prints the Windows Qt's folder when
# the cache is complete and fails quietly when it is not.
query=false
if [ "${1:-}" = --complete ]; then
    query=true
    shift
else
    ./scripts/install-deps.sh windows-qt
fi

# The host Qt's exact Debian version: the sources must be the same Qt.
debian_version=$(dpkg-query -W -f='${source:Version}' qt6-base-dev 2>/dev/null || true)
if [ -z "$debian_version" ]; then
    $query || echo "windows-qt.sh: the host Qt (qt6-base-dev), whose tools the build runs, is missing" >&2
    exit 1
fi
version=${debian_version%%+*}
version=${version%%-*}
cache=$(realpath -m "${1:-${KORVAN_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvan/qt-$version-mingw}}")
prefix=$cache/qt
stamp=$cache/.complete
if [ -f "$stamp" ]; then
    echo "$prefix"
    exit 0
fi
$query && exit 1

jobs=${KORVAN_QT_JOBS:-$(nproc)}
host_cmake_dir=$(dirname "$(dirname "$(realpath /usr/lib/*/cmake/Qt6/Qt6Config.cmake)")")
mkdir -p "$cache/src" "$cache/build" "$cache/licences"
# The toolchain file is kept in the cache, so that a run from another clone finds the same
# options (and nothing to configure again) unless the file itself changed.
toolchain=$cache/mingw-w64-x86_64.cmake
cmp -s "$root/cmake/mingw-w64-x86_64.cmake" "$toolchain" || cp "$root/cmake/mingw-w64-x86_64.cmake" "$toolchain"
log=${KORVAN_QT_LOG:-$cache/build.log}
echo "windows-qt.sh: $(date -u '+%F %T') building Qt $version for Windows in $cache" >>"$log"
trap 'echo "windows-qt.sh: a step failed; the end of $log:" >&2; tail -n 40 "$log" >&2' ERR

./scripts/debian-source-index.sh qt6-base

# Unpacks the source package NAME (the host Qt's version of it) into $cache/src/NAME once,
# copies its licences and notes where it comes from; prints the folder.
fetch() {
    local name=$1 package_version
    package_version=$(dpkg-query -W -f='${source:Version}' "$2")
    if [ ! -d "$cache/src/$name" ]; then
        local work
        work=$(mktemp -d "$cache/src/fetch.XXXXXX")
        if ! (cd "$work" && apt-get source -qq "$name=$package_version" >"$work.log" 2>&1); then
            echo "windows-qt.sh: the source package $name $package_version could not be fetched:" >&2
            cat "$work.log" >&2
            rm -rf "$work" "$work.log"
            exit 1
        fi
        rm -f "$work.log"
        mv "$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n1)" "$cache/src/$name"
        rm -rf "$work"
    fi
    local src=$cache/src/$name
    mkdir -p "$cache/licences/$name"
    cp "$src/debian/copyright" "$cache/licences/$name/copyright.txt"
    find "$src" -maxdepth 1 -type f -name 'LICENSE*' -exec cp {} "$cache/licences/$name/" \;
    [ -d "$src/LICENSES" ] && cp "$src"/LICENSES/*.txt "$cache/licences/$name/"
    printf '%s %s: apt-get source %s=%s (Debian 12, %s)\n' "$name" "$package_version" "$name" \
        "$package_version" "https://sources.debian.org/src/$name/$package_version/" \
        >"$cache/licences/$name/SOURCE.txt"
    echo "$src"
}

# Configures (again only when the options changed or an earlier configure did not finish),
# builds and installs one module; a module already installed is skipped.
build_module() {
    local name=$1 src=$2
    shift 2
    local build=$cache/build/$name
    [ -f "$build.installed" ] && return
    local options=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix"
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="$host_cmake_dir"
        -DQT_BUILD_TESTS=OFF -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_BENCHMARKS=OFF
        -DQT_BUILD_MANUAL_TESTS=OFF -DQT_BUILD_TOOLS_WHEN_CROSSCOMPILING=OFF "$@")
    mkdir -p "$build"
    if [ ! -f "$build/build.ninja" ] || [ "$(cat "$build/korvan-options" 2>/dev/null)" != "${options[*]}" ]; then
        echo "windows-qt.sh: configuring $name" >>"$log"
        # Changed options start from a fresh cache (the objects stay, so ninja rebuilds only
        # what they change).
        rm -f "$build/korvan-options" "$build/CMakeCache.txt"
        cmake -S "$src" -B "$build" "${options[@]}" >>"$log" 2>&1
        echo "${options[*]}" >"$build/korvan-options"
    fi
    echo "windows-qt.sh: building $name" >>"$log"
    cmake --build "$build" -j"$jobs" >>"$log" 2>&1
    cmake --install "$build" >>"$log" 2>&1
    touch "$build.installed"
}

# No package of the host is looked at: every third-party library Qt needs is its bundled one.
export PKG_CONFIG_LIBDIR=/nonexistent PKG_CONFIG_PATH=

only=${KORVAN_QT_ONLY:-}
wanted() { [ -z "$only" ] || [[ " $only " == *" $1 "* ]]; }

# Every source first: a package that cannot be fetched stops the run before hours of building.
wanted qt6-base && base=$(fetch qt6-base qt6-base-dev)
wanted qt6-svg && svg=$(fetch qt6-svg qt6-svg-dev)
wanted qt6-charts && charts=$(fetch qt6-charts qt6-charts-dev)

wanted qt6-base && build_module qt6-base "$base" \
    -DBUILD_SHARED_LIBS=ON -DFEATURE_pkg_config=OFF \
    -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_network=ON -DFEATURE_testlib=ON \
    -DFEATURE_opengl=ON -DINPUT_opengl=desktop -DFEATURE_vulkan=OFF \
    -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF \
    -DFEATURE_schannel=ON -DFEATURE_openssl=OFF -DFEATURE_libproxy=OFF -DFEATURE_gssapi=OFF \
    -DFEATURE_brotli=OFF -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF -DFEATURE_jpeg=OFF \
    -DFEATURE_direct2d=OFF -DFEATURE_textmarkdownreader=OFF -DFEATURE_textmarkdownwriter=OFF \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_sqlmodel=OFF \
    -DFEATURE_tabletevent=OFF
# (Tablet events need Wacom's wintab header, which Debian's source leaves out; the Windows
# accessibility goes through UI Automation and needs nothing left out.)

wanted qt6-svg && build_module qt6-svg "$svg"
wanted qt6-charts && build_module qt6-charts "$charts"
if [ -n "$only" ]; then
    echo "windows-qt.sh: built $only only; the cache is not complete" | tee -a "$log" >&2
    exit 0
fi

{
    echo "Qt $version for Windows (64-bit, mingw-w64), cross-built on Debian from Debian's source"
    echo "packages, unchanged, with Korvan's scripts/windows-qt.sh. Korvan uses the Qt libraries"
    echo "under the GNU Lesser General Public License version 3 (LGPL-3.0-only.txt, which adds to"
    echo "GPL-3.0-only.txt): they are separate DLLs, and a build of the same sources may replace"
    echo "them. The third-party code built into them is listed with its licence in each package's"
    echo "copyright.txt. The sources, with Debian's changes, come from:"
    cat "$cache"/licences/*/SOURCE.txt
} >"$cache/SOURCES.txt"
touch "$stamp"
echo "windows-qt.sh: $(date -u '+%F %T') done" >>"$log"
echo "$prefix"

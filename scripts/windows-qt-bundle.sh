#!/usr/bin/env bash
# Puts beside a Windows Qt program exactly the Qt it loads: windows-qt-bundle.sh PROGRAM QT FOLDER
# copies PROGRAM into FOLDER with the Qt DLLs its imports name (and theirs, and so on), the
# plugins it loads at run time, which no import names (each in the sub-folder Qt looks for
# beside the program), and the Qt licences with where the sources come from (licences\qt\).
# QT is the folder scripts/windows-qt.sh built (CACHE/qt). A DLL that is neither in Qt nor
# part of Windows (the MinGW runtime, which must be linked in) fails the packing.
set -euo pipefail
program=$1
qt=$2
stage=$3
objdump=x86_64-w64-mingw32-objdump
strip=x86_64-w64-mingw32-strip

# The Windows platform, its native style, the SVG icons and pictures, and https for the news
# and the downloads (Schannel, Windows' own TLS).
plugins=(platforms/qwindows styles/qwindowsvistastyle imageformats/qsvg iconengines/qsvgicon
    tls/qschannelbackend)

declare -A seen=()
copy_imports() {
    local file=$1 dll
    for dll in $("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
        [ -z "${seen[$dll]:-}" ] || continue
        seen[$dll]=1
        if [ -f "$qt/bin/$dll" ]; then
            # Without their symbol tables (a third of their size), which nothing loads.
            "$strip" -o "$stage/$dll" "$qt/bin/$dll"
            copy_imports "$qt/bin/$dll"
        elif [[ ${dll,,} == lib* ]]; then
            echo "windows-qt-bundle.sh: $(basename "$file") needs $dll, which is neither in Qt nor in Windows" >&2
            exit 1
        fi
    done
}

mkdir -p "$stage"
cp "$program" "$stage/"
copy_imports "$program"
for plugin in "${plugins[@]}"; do
    mkdir -p "$stage/$(dirname "$plugin")"
    "$strip" -o "$stage/$plugin.dll" "$qt/plugins/$plugin.dll"
    copy_imports "$qt/plugins/$plugin.dll"
done

mkdir -p "$stage/licences/qt"
cp -r "$(dirname "$qt")"/licences/. "$stage/licences/qt/"
cp "$(dirname "$qt")"/SOURCES.txt "$stage/licences/qt/SOURCES.txt"

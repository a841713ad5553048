#!/usr/bin/env bash
# Makes `apt-get source PACKAGE` work: when apt knows no source of PACKAGE, adds a deb-src entry
# for every deb entry of the machine's own apt sources (deb822 and one-line form) and updates
# the index. Used by scripts/windows-deps.sh and scripts/windows-qt.sh.
set -euo pipefail
package=${1:?usage: debian-source-index.sh PACKAGE}
if apt-cache showsrc "$package" 2>/dev/null | grep -q '^Package:'; then
    exit 0
fi
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
list=/etc/apt/sources.list.d/korvan-deb-src.sources
tmp=$(mktemp)
trap 'rm -f "$tmp" "$tmp.list"' EXIT
for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] || continue
    sed -e 's/^Types:.*$/Types: deb-src/' "$f" >>"$tmp"
    echo >>"$tmp"
done
if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed -e 's/^deb /deb-src /' >"$tmp.list" || true
    "${sudo_cmd[@]}" install -m 644 "$tmp.list" /etc/apt/sources.list.d/korvan-deb-src.list
fi
"${sudo_cmd[@]}" install -m 644 "$tmp" "$list"
"${sudo_cmd[@]}" apt-get update -qq

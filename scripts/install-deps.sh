#!/usr/bin/env bash
# Installs the Debian 12 packages Korvan builds and tests with. Idempotent:
# only packages that are missing are installed. `install-deps.sh windows` also installs the
# Windows group: the mingw-w64 cross-compiler, what the Windows dependencies' source packages
# build with (scripts/windows-deps.sh) and Wine, which runs the Windows programs' tests;
# `install-deps.sh windows-qt` adds what cross-building Qt needs (scripts/windows-qt.sh).
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libtinyxml2-dev libserialport-dev libxlsxwriter-dev libpcap-dev
  # vela-sim's Modbus side and its device file.
  libmodbus-dev nlohmann-json3-dev
  libgtest-dev googletest
  # The trace tests read korvanctl's capture files with tshark and korvan.lua.
  tshark
  qt6-base-dev qt6-svg-dev libgl-dev
  # The Modbus View's trend; Debian 12's Qt Charts package leaves out the OpenGL module it needs.
  qt6-charts-dev libqt6opengl6-dev
  python3 python3-openpyxl
  # The window test that runs under a locale with a decimal comma (de_DE.UTF-8, made below).
  locales
  binutils
  # The commissioning report: korvanctl's PDF with cairo, Pango and fontconfig, the project's
  # SHA-256 with nettle, and the tests read the PDF back with poppler's pdftotext and pdftoppm.
  libcairo2-dev libpango1.0-dev libfontconfig-dev nettle-dev poppler-utils
  openssl
  # The package: dpkg-shlibdeps for its dependencies; the desktop file, AppStream and
  # manual page checks of the installation test.
  dpkg-dev desktop-file-utils appstream man-db
)
windows_packages=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev
  autoconf automake libtool ninja-build zip
  wine64
)
# scripts/windows-qt.sh: the host Qt's tools (moc, rcc, uic, syncqt) run by the cross build,
# and dpkg-source, which unpacks the source packages.
windows_qt_packages=(qt6-base-dev-tools dpkg-dev perl xz-utils)
for group in "$@"; do
  case $group in
    windows) packages+=("${windows_packages[@]}") ;;
    windows-qt) packages+=("${windows_packages[@]}" "${windows_qt_packages[@]}") ;;
    *) echo "install-deps.sh: unknown group '$group' (known: windows, windows-qt)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locale the window tests run under to show that number texts never follow the locale.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  "${sudo_cmd[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
# qt6-base-dev: the window of HVInstall; desktop-file-utils: its tests validate the launchers;
# dpkg-dev and file: the Debian package (cpack -G DEB) reads its dependencies from the programs;
# xvfb, xdotool and fonts-dejavu-core: the window tests start the program on a private X server
# and drive it by its keys; poppler-utils: pdftoppm turns the report window's printed PDF into
# pictures for its test and the screenshots; openbox and trayer: a window manager and a
# notification area for the tray test. libnm-dev and libglib2.0-dev: dial-up through
# NetworkManager and shares through GIO; python3-dbusmock and dbus: the dial-up tests'
# NetworkManager on a private bus; samba, smbclient and the gvfs packages: the share test's real
# share.
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libzip-dev libicu-dev unzip python3
          qt6-base-dev desktop-file-utils dpkg-dev file xvfb xdotool fonts-dejavu-core poppler-utils openbox trayer
          libnm-dev libglib2.0-dev python3-dbusmock dbus samba smbclient gvfs-backends gvfs-daemons gvfs-fuse)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "${missing[@]}"

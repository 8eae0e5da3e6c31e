#!/bin/sh
# Builds the Debian package from a built tree into a folder of its own, lets Debian's checker
# judge it, and holds the package, its manual pages and its changelog to one version.
# Usage: check_package.sh CPACK BUILD_DIR VERSION; exit 77 (skipped) when a tool is missing.
set -eu
cpack=$1 build=$2 version=$3
for tool in "$cpack" dpkg-deb dpkg-shlibdeps lintian gzip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: the package is not checked"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack did not build the package"; }
set -- "$work"/halvoren_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "no single halvoren_*.deb in $work"
deb=$1

# Every error and warning fails; the informational tags are printed for a reader.
lintian --fail-on error,warning --display-info "$deb" || fail "lintian finds errors or warnings in $(basename "$deb")"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package is version $(dpkg-deb -f "$deb" Version), not $version"
dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/halvoren
head=$(gzip -dc "$doc/changelog.gz" | head -n 1)
case $head in
  "halvoren ($version) "*) ;;
  *) fail "the changelog begins with \"$head\", not with version $version" ;;
esac
for page in Halvoren32 HVInstall; do
  file=$work/root/usr/share/man/man1/$page.1.gz
  [ -f "$file" ] || fail "no manual page $page.1.gz"
  gzip -dc "$file" | head -n 1 | grep -qF "\"Halvoren $version\"" || fail "$page.1 does not name version $version"
done
# The window is a module beside the program; the unpacked program finds it where a display
# answers, and the package depends on what the module needs.
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on the window's toolkit"
ls "$work"/root/usr/lib/*/halvoren/halvoren-window.so >/dev/null 2>&1 || fail "no window module in the package"
ls "$work"/root/usr/lib/*/halvoren/halvoren-connections.so >/dev/null 2>&1 || fail "no connections module in the package"
dpkg-deb -f "$deb" Depends | grep -q 'libnm0' || fail "the package does not depend on the connection services' libnm"
mkdir -p "$work/home" "$work/run/source" "$work/run/target"
echo sample >"$work/run/source/a.txt"
HALVOREN_HOME=$work/home LC_ALL=C DISPLAY=:0 QT_QPA_PLATFORM=offscreen \
  "$work/root/usr/bin/Halvoren32" "$work/run/source" "$work/run/target" AUTORUN 2>"$work/run/err" ||
  { cat "$work/run/err"; fail "the unpacked program did not run"; }
! grep -q 'cannot be loaded' "$work/run/err" || { cat "$work/run/err"; fail "the unpacked program did not load its window"; }
[ -f "$work/run/target/source/a.txt" ] || fail "the unpacked program did not synchronise"
echo "$(basename "$deb"): no lintian error or warning; package, changelog and manual pages at $version"

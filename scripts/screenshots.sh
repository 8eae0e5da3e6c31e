#!/usr/bin/env bash
# Starts the window under Xvfb on the sample folders and writes a picture of every main page,
# every option pane (expanded), of the window during a run (a long file name being copied, an
# archive being written) and after it, of the batch pages with a list loaded, the tray icon's
# menu and tip, and of every dialog into
# build/screenshots/ (QT_SCALE_FACTOR=2 scripts/screenshots.sh: the same at double size, in
# build/screenshots-2x/).
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
for tool in Xvfb; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install xvfb fonts-dejavu)" >&2; exit 1; }
done
scripts/build.sh build
out=$repo/build/screenshots
[ "${QT_SCALE_FACTOR:-1}" = 1 ] || out=$repo/build/screenshots-${QT_SCALE_FACTOR}x
rm -rf "$out"
mkdir -p "$out"
home=$(mktemp -d)
target=$(mktemp -d)
work=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$home" "$target" "$work"' EXIT
mkdir -p "$repo/samples/source/archive"
# The sample folders with one more file: large enough to be seen while it is copied, and
# with a name too long for the run display's label.
# The source lies deep enough for its path to be shortened in the panel, and holds a few hundred
# files of its own, as a real folder does.
deep="$work/Projects/Customer archive 2024/Quarterly reports/Regional offices/North"
mkdir -p "$deep"
cp -r "$repo/samples/source" "$deep/source"
for i in $(seq 300); do printf 'report %s\n' "$i" >"$deep/source/report-$(printf %03d "$i").txt"; done
head -c 160000000 /dev/zero >"$deep/source/notes/Minutes of the annual general meeting of the allotment society, held in the village hall, with the treasurer's report, the list of plots and their tenants, and the letters received from the council about the water supply.txt"
# A batch list of the sample folders, for the batch pages with a list loaded.
{
  printf 'Sample folders\r\n'
  n=0
  for folder in letters notes photos-list; do
    n=$((n + 1))
    printf '%s\t%s\t>\t%s\t' "$n" "$deep/source/$folder/" "$target/$folder/"
    printf '\t%.0s' $(seq 29)
    printf '\r\n'
  done
} >"$home/Samples.SNC"
# Xvfb picks a free display itself and writes its number. The screen is as many times larger
# as the pictures are, so that a window at double size fits on it whole and the pictures cut from
# the screen (the panels' popups) hold the whole window.
numberfile=$home/display
screen=$(awk -v f="${QT_SCALE_FACTOR:-1}" 'BEGIN { printf "%dx%dx24", 1280 * f, 1024 * f }')
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$numberfile" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$numberfile" ] && break; sleep 0.1; done
display=:$(head -n1 "$numberfile")
DISPLAY=$display HALVOREN_HOME=$home HALVOREN_SCREENSHOTS=$out QT_QPA_PLATFORM=xcb \
  build/bin/Halvoren32 "$deep/source" "$target"
DISPLAY=$display QT_QPA_PLATFORM=xcb build/bin/dialog_shots "$out"
# The report window's pages, its popup, its red pages and its print (PNG, and the PDF itself).
DISPLAY=$display LC_ALL=C QT_QPA_PLATFORM=xcb build/bin/report_shots "$out"
if command -v pdftoppm >/dev/null; then pdftoppm -png -r 60 "$out/report-print.pdf" "$out/report-print-pdf"; fi
ls "$out"

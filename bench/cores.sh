#!/usr/bin/env bash
# How Halvoren32's first sync (flushed, as it always is) and no-change run scale with the cores
# it may use: the same tree synchronised under taskset on 1, 2, 4 and 8 cores, medians of a few
# runs, with rsync -a (one core) beside it for scale. The pool sizes itself to the cores the
# process may run on.
#
#   bench/cores.sh                     100,000 x 1 KiB in 1,000 folders, 3 runs per case
#   CORES_FILES=10000 CORES_FOLDERS=100 CORES_REPEAT=5 bench/cores.sh
#
# HALVOREN32 (default build/bin/Halvoren32), CORES_DIR (default /tmp/halvoren-cores), CORES_LIST.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
program=$(realpath "${HALVOREN32:-$repo/build/bin/Halvoren32}")
files=${CORES_FILES:-100000}
folders=${CORES_FOLDERS:-1000}
repeat=${CORES_REPEAT:-3}
list=${CORES_LIST:-1 2 4 8}
dir=${CORES_DIR:-/tmp/halvoren-cores}
command -v taskset >/dev/null || { echo "taskset (util-linux) is needed" >&2; exit 2; }

mkdir -p "$dir/home"
dir=$(realpath "$dir")
cd "$dir"
if [ "$(cat src.stamp 2>/dev/null)" != "$files $folders" ]; then
  rm -rf src
  python3 "$here/gen_tree.py" generate src --files "$files" --folders "$folders" --size 1024 --seed 7
  echo "$files $folders" >src.stamp
fi

seconds() {  # seconds COMMAND...: wall time of one run
  local t0=$EPOCHREALTIME
  "$@" >/dev/null 2>&1 || echo "warning: '$*' failed" >&2
  awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.3f\n", b-a}'
}
median() { sort -g | awk '{v[NR]=$1} END{ if (NR%2) print v[(NR+1)/2]; else printf "%.3f\n", (v[NR/2]+v[NR/2+1])/2 }'; }
halvoren() { env -u DISPLAY -u WAYLAND_DISPLAY "HALVOREN_HOME=$dir/home" taskset -c "$1" "$program" ./src ./dst AUTORUN; }

printf "%-6s %12s %12s\n" cores "first sync" "no-change"
for cores in $list; do
  cpus="0-$((cores - 1))"
  first=() nochange=()
  for ((i = 0; i < repeat; ++i)); do
    rm -rf dst home/Halvoren.Log && mkdir dst
    first+=("$(seconds halvoren "$cpus")")
    rm -f home/Halvoren.Log
    nochange+=("$(seconds halvoren "$cpus")")
  done
  printf "%-6s %11ss %11ss\n" "$cores" "$(printf '%s\n' "${first[@]}" | median)" "$(printf '%s\n' "${nochange[@]}" | median)"
done
if command -v rsync >/dev/null; then
  rfirst=() rsame=()
  for ((i = 0; i < repeat; ++i)); do
    rm -rf rdst && mkdir rdst
    rfirst+=("$(seconds sh -c 'rsync -a src/ rdst/ && sync')")
    rsame+=("$(seconds rsync -a src/ rdst/)")
  done
  printf "%-6s %11ss %11ss\n" "rsync" "$(printf '%s\n' "${rfirst[@]}" | median)" "$(printf '%s\n' "${rsame[@]}" | median)"
fi
diff -rq src dst/src >/dev/null || { echo "the target differs from its source" >&2; exit 1; }

#!/usr/bin/env bash
# Interrupts unattended runs at random moments, with Ctrl-C (SIGINT) and with SIGKILL, and checks
# what each leaves: every target file is whole (its old bytes or its source's), no old target is
# lost, and the next run completes with a target equal to the source.
#
#   bench/stop_kill.sh            20 runs of each signal over 100,000 x 1 KiB in 1,000 folders
#   STOP_FILES=10000 STOP_FOLDERS=100 STOP_ROUNDS=5 bench/stop_kill.sh
#   STOP_LARGE_MIB=64 bench/stop_kill.sh   also six files of 64 MiB in one folder, copied side by
#                                          side (one of them rewritten before each update round)
#
# HALVOREN32 (default build/bin/Halvoren32), STOP_DIR (default /tmp/halvoren-stop), STOP_SEED.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")
program=$(realpath "${HALVOREN32:-$repo/build/bin/Halvoren32}")
files=${STOP_FILES:-100000}
folders=${STOP_FOLDERS:-1000}
rounds=${STOP_ROUNDS:-20}
large_mib=${STOP_LARGE_MIB:-0}
dir=${STOP_DIR:-/tmp/halvoren-stop}
RANDOM=${STOP_SEED:-11}

rm -rf "$dir"
mkdir -p "$dir/home" "$dir/dst"
dir=$(realpath "$dir")
cd "$dir"
gen() { python3 "$here/gen_tree.py" "$1" src --files "$files" --folders "$folders" --size 1024 --seed 5 "${@:2}"; }
gen generate
large() { head -c "$((large_mib * 1024 * 1024))" /dev/urandom >"src/large/f$1.bin"; }
if ((large_mib > 0)); then
  mkdir -p src/large
  for f in 0 1 2 3 4 5; do large "$f"; done
fi
run() { env -u DISPLAY -u WAYLAND_DISPLAY "HALVOREN_HOME=$dir/home" "$program" ./src ./dst AUTORUN >/dev/null 2>&1; }

# One full run first takes its time, to pick moments inside a run.
t0=$EPOCHREALTIME
run || true
full_ms=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN{printf "%d", (b-a)*1000}')
echo "a full first run takes ${full_ms} ms" >&2

failures=0
variant=0
for signal in INT KILL; do
  for ((round = 1; round <= rounds; ++round)); do
    variant=$((variant + 1))
    # Every other round starts from an empty target (a first sync), the rest update 1%.
    if ((round % 2 == 1)); then
      rm -rf dst
      mkdir dst
    else
      gen mutate --variant "$variant"
      if ((large_mib > 0)); then large "$((variant % 6))"; fi
    fi
    rm -rf before; cp -a dst before
    run &
    pid=$!
    delay_ms=$((RANDOM % (full_ms > 20 ? full_ms : 20)))
    sleep "$(awk -v m="$delay_ms" 'BEGIN{printf "%.3f", m/1000}')"
    kill -s "$signal" "$pid" 2>/dev/null || true
    wait "$pid" || true
    # Every file under a target name holds its old bytes or its source's, whole.
    bad=$(python3 "$here/stop_kill_check.py" whole dst src before)
    lost=$(python3 "$here/stop_kill_check.py" kept before dst)
    if ! run; then echo "round $signal/$round: the next run did not complete" >&2; failures=$((failures + 1)); fi
    if ! diff -rq src dst/src >/dev/null; then echo "round $signal/$round: target differs after the next run" >&2; failures=$((failures + 1)); fi
    if [ -n "$bad" ]; then echo "round $signal/$round after ${delay_ms} ms: partial files: $bad" >&2; failures=$((failures + 1)); fi
    if [ -n "$lost" ]; then echo "round $signal/$round after ${delay_ms} ms: old targets lost: $lost" >&2; failures=$((failures + 1)); fi
    echo "round $signal/$round: stopped after ${delay_ms} ms, checked" >&2
  done
done
gen mutate --variant 0
echo "$((2 * rounds)) interrupted runs, $failures failures"
[ "$failures" -eq 0 ]

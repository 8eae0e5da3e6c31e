#!/usr/bin/env bash
# Builds Halvoren32 and opens its window on the bundled sample folder, or without a display runs
# its unattended job there:
#   build/bin/Halvoren32 samples/source $HALVOREN_SAMPLE_TARGET AUTORUN
# The target defaults to /tmp/halvoren/sample-target, the program folder (logs) to build/home.
# An argument holding a switch text counts as that switch ("/tmp/x-sample" as -S, which keeps
# the program running for its schedule), so the source is named relative to the repository and
# the default target holds no such text.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)

scripts/install-deps.sh
scripts/build.sh build

target=${HALVOREN_SAMPLE_TARGET:-/tmp/halvoren/sample-target}
export HALVOREN_HOME=${HALVOREN_HOME:-$repo/build/home}
mkdir -p "$target" "$HALVOREN_HOME"
# Git keeps no empty folders; the sample has one.
mkdir -p "$repo/samples/source/archive"

status=0
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # On a desktop the window opens on the sample folders; Synchronize runs the job.
  build/bin/Halvoren32 samples/source "$target" || status=$?
else
  build/bin/Halvoren32 samples/source "$target" AUTORUN || status=$?
fi

log=$HALVOREN_HOME/Halvoren.Log
echo
echo "target:   $target/source"
echo "sync log: $log"
if [ -f "$log" ]; then
  echo "---- last lines of the log"
  tail -n 25 "$log" | tr -d '\r'
fi
echo "exit status: $status (0 done, 1 done with messages, 2 stopped, 3 could not start)"
exit "$status"

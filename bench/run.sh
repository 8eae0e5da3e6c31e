#!/usr/bin/env bash
# Times Halvoren32 (unattended, no display) against rsync -a and cp -a on the same generated
# trees in the same run, and checks that every target equals its source afterwards.
#
#   bench/run.sh                 full size: A 100,000 x 1 KiB in 1,000 folders, B 20,000 flat,
#                                C 80,000 flat, D 3 x 1 GiB
#   BENCH_SCALE=small bench/run.sh   everything about ten times smaller
#
# Settings (environment): BENCH_DIR (default /tmp/halvoren-bench), BENCH_SETS ("A B C D"),
# BENCH_REPEAT (5), BENCH_REPEAT_BIG (3, for set D), BENCH_BIG_MIB (size of each file of D),
# HALVOREN32 (the program; default: built into build/ first), HALVOREN32_BASE (an earlier build,
# timed beside it), BENCH_TOOLS (which of halvoren, base, rsync, cp to time), BENCH_WINDOW (1: also time the
# same first sync started through the window, under its own Xvfb; "only": just that).
# Timings are warm-cache: the page cache is not dropped between runs (that needs root). The
# tools take turns run by run, so each median is of runs interleaved with the other tools'.
# Halvoren32 flushes the target file systems (syncfs) before it reports "Done!", rsync and cp do
# not: "first" times each tool alone, "first+sync" adds a final sync to every tool, and the line
# under the table sets Halvoren's "first" against "rsync -a; sync", both with the data on disk.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(dirname "$here")

bench_dir=${BENCH_DIR:-/tmp/halvoren-bench}
scale=${BENCH_SCALE:-full}
sets=${BENCH_SETS:-A B C D}
repeat=${BENCH_REPEAT:-5}
repeat_big=${BENCH_REPEAT_BIG:-3}

case $scale in
  full)  a_files=100000 a_folders=1000 b_files=20000 c_files=80000 big_mib=${BENCH_BIG_MIB:-1024} ;;
  small) a_files=10000  a_folders=100  b_files=2000  c_files=8000  big_mib=${BENCH_BIG_MIB:-100} ;;
  *) echo "BENCH_SCALE must be full or small" >&2; exit 2 ;;
esac

if [ -z "${HALVOREN32:-}" ]; then
  "$repo/scripts/build.sh" build >/dev/null
  HALVOREN32=$repo/build/bin/Halvoren32
fi
[ -x "$HALVOREN32" ] || { echo "no program at $HALVOREN32" >&2; exit 2; }
HALVOREN32=$(realpath "$HALVOREN32")
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is needed: apt-get install time" >&2; exit 2; }
tools=(halvoren)
# HALVOREN32_BASE: an earlier build of the program, timed in the same run as a column of its own.
if [ -n "${HALVOREN32_BASE:-}" ]; then
  [ -x "$HALVOREN32_BASE" ] || { echo "no program at $HALVOREN32_BASE" >&2; exit 2; }
  HALVOREN32_BASE=$(realpath "$HALVOREN32_BASE")
  tools+=(base)
fi
if command -v rsync >/dev/null; then
  tools+=(rsync)
else
  echo "rsync is missing (apt-get install rsync): its column stays empty" >&2
fi
tools+=(cp)
# BENCH_TOOLS: the tools to time, of those at hand (say "halvoren base" to leave rsync and cp out).
if [ -n "${BENCH_TOOLS:-}" ]; then
  wanted=()
  for tool in "${tools[@]}"; do [[ " $BENCH_TOOLS " == *" $tool "* ]] && wanted+=("$tool"); done
  tools=("${wanted[@]}")
fi
have_strace=1
command -v strace >/dev/null || have_strace=0

# Set name -> "files folders size"
declare -A shape=(
  [A]="$a_files $a_folders 1024"
  [B]="$b_files 0 1024"
  [C]="$c_files 0 1024"
  [D]="3 0 $((big_mib * 1024 * 1024))"
)
# Names without a dash: an argument holding a switch text such as "-C" counts as that switch.
declare -A label=([A]=tree [B]=flatB [C]=flatC [D]=big)

mkdir -p "$bench_dir"
bench_dir=$(realpath "$bench_dir")
home=$bench_dir/home
work=$bench_dir/work
mkdir -p "$bench_dir/sets" "$home"
results=$work/results.txt
mkdir -p "$work"
: >"$results"

gen() {  # gen SET COMMAND [extra...]
  local set=$1 command=$2; shift 2
  read -r files folders size <<<"${shape[$set]}"
  python3 "$here/gen_tree.py" "$command" "$bench_dir/sets/${label[$set]}" \
    --files "$files" --folders "$folders" --size "$size" --seed 7 "$@"
}

# The tree is generated again only when its parameters changed or a run was cut short while the
# source carried rewritten files.
ensure_set() {
  local set=$1 stamp=$bench_dir/sets/${label[$1]}.stamp
  if [ "$(cat "$stamp" 2>/dev/null)" != "${shape[$set]}" ]; then
    echo "generating set $set (${shape[$set]}) ..." >&2
    rm -rf "$bench_dir/sets/${label[$set]}"
    local t0=$EPOCHREALTIME
    gen "$set" generate
    echo "  generated in $(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.1f", b-a}') s" >&2
    echo "${shape[$set]}" >"$stamp"
  fi
}

# Sets cmd to the tool's command on SRC into DST; Halvoren puts the tree into DST/<name of SRC>.
# The commands run in $bench_dir and name the folders relative to it, so that no switch text of
# a chosen BENCH_DIR (a "-o" in it would count as -O) reaches Halvoren32.
set_cmd() {
  local tool=$1 src=$2 dst=$3
  case $tool in
    halvoren) cmd=(env "HALVOREN_HOME=$home" "$HALVOREN32" "$src" "$dst" AUTORUN) ;;
    base) cmd=(env "HALVOREN_HOME=$home" "$HALVOREN32_BASE" "$src" "$dst" AUTORUN) ;;
    rsync) cmd=(rsync -a "$src/" "$dst/") ;;
    cp) cmd=(cp -a "$src/." "$dst/") ;;
  esac
}
effective_target() {  # where the copy of SRC lands
  local tool=$1 src=$2 dst=$3
  if [ "$tool" = halvoren ] || [ "$tool" = base ]; then echo "$dst/$(basename "$src")"; else echo "$dst"; fi
}

# Runs the command once; prints "seconds peak-KiB". Halvoren's log is cleared first (untimed) so
# that it does not grow from run to run.
timed() {
  local with_sync=$1; shift
  rm -f "$home/Halvoren.Log"
  local memfile=$work/mem.txt t0 t1 rc=0
  t0=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$memfile" "$@" >/dev/null 2>"$work/last-stderr.txt" || rc=$?
  [ "$with_sync" = 1 ] && sync
  t1=$EPOCHREALTIME
  if [ "$rc" -ne 0 ]; then
    echo "warning: '$*' ended with status $rc: $(head -c 300 "$work/last-stderr.txt")" >&2
  fi
  echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.4f", b-a}') $(tail -n 1 "$memfile")"
}

median() { sort -g | awk '{v[NR]=$1} END{ if (NR==0) {print "nan"; exit} if (NR%2) print v[(NR+1)/2]; else printf "%.4f\n", (v[NR/2]+v[NR/2+1])/2 }'; }

record() { echo "$1 $2 $3 $4" >>"$results"; }  # set phase tool value

# The tools' runs of each phase are interleaved, the order turning each round, so that the
# machine's noise and the caches a run leaves behind hit every tool alike.
bench_set() {
  local set=$1 n=$2
  local src=$bench_dir/sets/${label[$set]} phase i k tool out
  local count=${#tools[@]}
  declare -A times=() peak=()
  record_times() {  # record_times PHASE
    for tool in "${tools[@]}"; do
      record "$set" "$1" "$tool" "$(tr ' ' '\n' <<<"${times[$tool]}" | grep . | median)"
    done
    times=()
  }
  run_once() {  # run_once TOOL SYNC TARGET
    set_cmd "$1" "sets/${label[$set]}" "$3"
    out=$(timed "$2" "${cmd[@]}")
    times[$1]+="${out% *} "
    [ "${out#* }" -gt "${peak[$1]:-0}" ] && peak[$1]=${out#* }
    return 0
  }

  # First syncs: every tool writes into the same folder, so that each run meets the same disk:
  # the previous run's copy just removed.
  for phase in first first+sync; do
    for ((i = 0; i < n; i++)); do
      for ((k = 0; k < count; k++)); do
        tool=${tools[$(((i + k) % count))]}
        rm -rf "$work/target"; mkdir -p "$work/target"; sync
        run_once "$tool" "$([ $phase = first+sync ] && echo 1 || echo 0)" "work/target"
      done
    done
    record_times "$phase"
  done
  rm -rf "$work/target"

  # The runs over a synchronised target: each tool keeps a target of its own, made by its own
  # first sync (untimed).
  for tool in "${tools[@]}"; do
    rm -rf "$work/target-$tool"; mkdir -p "$work/target-$tool"
    set_cmd "$tool" "sets/${label[$set]}" "work/target-$tool"
    timed 0 "${cmd[@]}" >/dev/null
  done
  sync
  for ((i = 0; i < n; i++)); do
    for ((k = 0; k < count; k++)); do
      tool=${tools[$(((i + k) % count))]}
      run_once "$tool" 0 "work/target-$tool"
    done
  done
  record_times no-change

  if [ "$have_strace" = 1 ]; then
    for tool in "${tools[@]}"; do
      rm -f "$home/Halvoren.Log"
      set_cmd "$tool" "sets/${label[$set]}" "work/target-$tool"
      strace -f -c -o "$work/strace.txt" "${cmd[@]}" >/dev/null 2>&1 || true
      local calls files
      calls=$(awk '$NF=="total" {print ($4 ~ /^[0-9]+$/) ? $4 : $3}' "$work/strace.txt")
      read -r files _ <<<"${shape[$set]}"
      record "$set" syscalls/file "$tool" "$(awk -v c="${calls:-0}" -v f="$files" 'BEGIN{printf "%.1f", c/f}')"
    done
  fi

  # 1% changed: each round rewrites every 100th source file, then every tool brings its target
  # up to date. The rewritten files are flushed first (untimed): Halvoren's flush of the target
  # file system would otherwise write the generator's data too.
  rm -f "$src.stamp"
  for ((i = 1; i <= n; i++)); do
    gen "$set" mutate --variant "$i"
    sync
    for ((k = 0; k < count; k++)); do
      tool=${tools[$(((i + k) % count))]}
      run_once "$tool" 0 "work/target-$tool"
    done
  done
  record_times 1%-changed

  local eff
  for tool in "${tools[@]}"; do
    record "$set" peak-KiB "$tool" "${peak[$tool]}"
    eff=$(effective_target "$tool" "$src" "$work/target-$tool")
    if diff -rq --no-dereference "$src" "$eff" >"$work/diff.txt" 2>&1; then
      record "$set" target-equal "$tool" yes
    else
      record "$set" target-equal "$tool" NO
      echo "    target of $tool differs from the source:" >&2
      head -n 5 "$work/diff.txt" >&2
    fi
    rm -rf "$work/target-$tool"
  done
  gen "$set" mutate --variant 0
  echo "${shape[$set]}" >"$src.stamp"
}

cd "$bench_dir"
echo "Halvoren32: $HALVOREN32" >&2
echo "scale: $scale, sets: $sets, folder: $bench_dir (warm cache: the page cache is not dropped)" >&2
[ "$have_strace" = 1 ] || echo "strace is missing: no system-call counts" >&2
for set in $sets; do
  ensure_set "$set"
  [ "${BENCH_WINDOW:-0}" = only ] && continue
  n=$repeat
  [ "$set" = D ] && n=$repeat_big
  read -r files folders size <<<"${shape[$set]}"
  echo "set $set: $files files of $size bytes$([ "$folders" -gt 0 ] && echo " in $folders folders"), $n runs each" >&2
  echo "  tools, interleaved: ${tools[*]}" >&2
  bench_set "$set" "$n"
done

# The window against the windowless program: the same first sync into an empty target, started
# as "AUTORUN" with a display (splash, automatic start two seconds after start) and as "-X" (parked,
# one second), interleaved with the windowless run so that the machine's noise hits all three.
# The copies of the last round are compared with the source.
# "wall" is the whole program, "run" leaves out the window's fixed wait before its automatic start,
# "cpu" is user plus system time.
window_rows=()
if [ "${BENCH_WINDOW:-0}" = 1 ] || [ "${BENCH_WINDOW:-0}" = only ]; then
  command -v Xvfb >/dev/null || { echo "BENCH_WINDOW=1 needs Xvfb: apt-get install xvfb" >&2; exit 2; }
  exec 5> >(cat >"$work/display.txt")
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  for _ in $(seq 100); do [ -s "$work/display.txt" ] && break; sleep 0.1; done
  display=:$(head -n 1 "$work/display.txt")
  [ "$display" != ":" ] || { echo "Xvfb did not start" >&2; exit 2; }
  echo "window runs on the display $display" >&2
  window_once() {  # window_once SRC DST MODE -> "wall cpu peak-KiB"
    local src=$1 dst=$2 mode=$3 t0 t1 rc=0
    rm -rf "$dst"; mkdir -p "$dst"; rm -f "$home/Halvoren.Log"; sync
    local launch=()
    case $mode in
      console) launch=(env -u DISPLAY -u WAYLAND_DISPLAY "HALVOREN_HOME=$home" "$HALVOREN32" "$src" "$dst" AUTORUN) ;;
      window) launch=(env -u WAYLAND_DISPLAY "DISPLAY=$display" "HALVOREN_HOME=$home" "$HALVOREN32" "$src" "$dst" AUTORUN) ;;
      parked) launch=(env -u WAYLAND_DISPLAY "DISPLAY=$display" "HALVOREN_HOME=$home" "$HALVOREN32" "$src" "$dst" -X) ;;
    esac
    t0=$EPOCHREALTIME
    /usr/bin/time -f "%U %S %M" -o "$work/cpu.txt" "${launch[@]}" >/dev/null 2>"$work/last-stderr.txt" || rc=$?
    t1=$EPOCHREALTIME
    [ "$rc" -eq 0 ] || echo "warning: $mode run ended with status $rc: $(head -c 300 "$work/last-stderr.txt")" >&2
    read -r user system peak < <(tail -n 1 "$work/cpu.txt")
    awk -v a="$t0" -v b="$t1" -v u="$user" -v s="$system" -v m="$peak" 'BEGIN{printf "%.4f %.4f %d\n", b-a, u+s, m}'
  }
  for set in $sets; do
    [ "$set" = A ] || [ "$set" = D ] || continue
    n=$repeat
    [ "$set" = D ] && n=$repeat_big
    echo "set $set through the window, $n runs each" >&2
    declare -A wall=() cpu=() peak=()
    modes=(console window parked)
    for ((i = 0; i < n; i++)); do
      # The order turns each round: a run right after another meets its dirty pages and caches.
      # All write into the same folder, as the tools above do: with a folder per mode, the
      # copies left beside it changed the system time of a 3 GiB copy by a quarter.
      for ((k = 0; k < 3; k++)); do
        mode=${modes[$(((i + k) % 3))]}
        read -r w c m < <(window_once "sets/${label[$set]}" "work/target" "$mode")
        wall[$mode]+="$w "; cpu[$mode]+="$c "; [ "$m" -gt "${peak[$mode]:-0}" ] && peak[$mode]=$m
        if [ "$i" -eq $((n - 1)) ] &&
          ! diff -rq --no-dereference "sets/${label[$set]}" "work/target/${label[$set]}" >/dev/null 2>&1; then
          echo "    the target of the $mode run differs from the source" >&2
        fi
      done
    done
    rm -rf "work/target"
    med() { tr ' ' '\n' <<<"$1" | grep . | median; }
    window_rows+=("$set $(med "${wall[console]}") $(med "${wall[window]}") $(med "${wall[parked]}") \
$(med "${cpu[console]}") $(med "${cpu[window]}") $(med "${cpu[parked]}") ${peak[console]} ${peak[window]} ${peak[parked]}")
    unset wall cpu peak
  done
  kill $xvfb_pid 2>/dev/null || true
fi

if [ -s "$results" ]; then
echo
printf '%-4s %-14s %10s %10s %10s %10s %9s %9s %9s\n' set measure halvoren base rsync cp H/base H/rsync H/cp
awk '
  { key = $1 " " $2; if (!(key in seen)) { seen[key] = 1; order[++count] = key } value[key, $3] = $4 }
  END {
    for (i = 1; i <= count; i++) {
      split(order[i], part, " ")
      h = value[order[i], "halvoren"]; b = value[order[i], "base"]; r = value[order[i], "rsync"]; c = value[order[i], "cp"]
      timed = part[2] ~ /^(first|first\+sync|no-change|1%-changed)$/
      numeric = timed || part[2] == "peak-KiB" || part[2] == "syscalls/file"
      hr = (numeric && r > 0) ? sprintf("%.2f", h / r) : "-"
      hc = (numeric && c > 0) ? sprintf("%.2f", h / c) : "-"
      hb = (numeric && b > 0) ? sprintf("%.2f", h / b) : "-"
      if (b == "") b = "-"; if (r == "") r = "-"; if (c == "") c = "-"
      if (timed) { h = sprintf("%.3fs", h); if (b != "-") b = sprintf("%.3fs", b); if (r != "-") r = sprintf("%.3fs", r); if (c != "-") c = sprintf("%.3fs", c) }
      printf "%-4s %-14s %10s %10s %10s %10s %9s %9s %9s\n", part[1], part[2], h, b, r, c, hb, hr, hc
    }
  }' "$results"
awk '
  $2 == "first" && $3 == "halvoren" { h[$1] = $4 }
  $2 == "first+sync" && $3 == "rsync" { r[$1] = $4 }
  END {
    for (set in h) if (set in r && r[set] > 0)
      printf "set %s first sync, flushed on both sides: halvoren %.3fs, rsync -a; sync %.3fs, H/rsync %.2f\n", set, h[set], r[set], h[set] / r[set]
  }' "$results" | sort
echo "times are medians of the runs; first+sync includes a final sync; Halvoren flushes its targets itself; warm cache."
fi
if [ ${#window_rows[@]} -gt 0 ]; then
  echo
  echo "first sync started without a window, through the window (AUTORUN) and parked (-X):"
  printf '%-4s %-6s %10s %10s %10s %9s %9s\n' set measure console window "-X" window/c "-X/c"
  for row in "${window_rows[@]}"; do
    read -r set wc ww wp cc cw cp_ mc mw mp <<<"$row"
    awk -v set="$set" -v wc="$wc" -v ww="$ww" -v wp="$wp" -v cc="$cc" -v cw="$cw" -v cp="$cp_" \
        -v mc="$mc" -v mw="$mw" -v mp="$mp" 'BEGIN {
      printf "%-4s %-6s %9.3fs %9.3fs %9.3fs %9.2f %9.2f\n", set, "wall", wc, ww, wp, ww / wc, wp / wc
      # The automatic start follows the window'"'"'s start by two seconds with the splash, one parked.
      printf "%-4s %-6s %9.3fs %9.3fs %9.3fs %9.2f %9.2f\n", set, "run", wc, ww - 2, wp - 1, (ww - 2) / wc, (wp - 1) / wc
      printf "%-4s %-6s %9.3fs %9.3fs %9.3fs %9.2f %9.2f\n", set, "cpu", cc, cw, cp, cw / cc, cp / cc
      printf "%-4s %-6s %10d %10d %10d %9.2f %9.2f\n", set, "KiB", mc, mw, mp, mw / mc, mp / mc
    }'
  done
fi

#!/usr/bin/env bash
# Runs the share layer's test against a real share: Samba's smbd on 127.0.0.1 (a port of its own)
# serving a temporary folder, and gvfsd on a private session bus. Fails, never skips, when either
# cannot be started.
set -euo pipefail
tests="$1"
# smbd serves the share as the user nobody, which takes root; a user without it runs the server
# through sudo.
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo -n)
work=$(mktemp -d /tmp/halvoren-smb-XXXXXX)
smbd_pid=""
cleanup() {
  if [ -n "$smbd_pid" ]; then "${as_root[@]}" kill "$smbd_pid" 2>/dev/null || true; wait "$smbd_pid" 2>/dev/null || true; fi
  "${as_root[@]}" rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir -p "$work"/{share,priv,lock,state,cache,pid,ncalrpc,runtime}
chmod 777 "$work/share"
# A file the test reads back through the mount under the share's //server/share name.
echo "from the server" >"$work/share/hello.txt"
chmod 644 "$work/share/hello.txt"
chmod 700 "$work/runtime"
# A port in a range nothing else of the tests uses, picked per run so parallel runs do not meet.
port=$((44000 + RANDOM % 1000))
cat >"$work/smb.conf" <<CONF
[global]
  interfaces = 127.0.0.1
  bind interfaces only = yes
  smb ports = $port
  private dir = $work/priv
  lock directory = $work/lock
  state directory = $work/state
  cache directory = $work/cache
  pid directory = $work/pid
  ncalrpc dir = $work/ncalrpc
  passdb backend = tdbsam:$work/priv/passdb.tdb
  log file = $work/smbd.log
  disable spoolss = yes
  load printers = no
  printcap name = /dev/null
  server role = standalone server
  map to guest = never
  restrict anonymous = 2
[data]
  path = $work/share
  writable = yes
  valid users = nobody
CONF
password="hv-$RANDOM-$RANDOM"
printf '%s\n%s\n' "$password" "$password" | "${as_root[@]}" smbpasswd -c "$work/smb.conf" -a -s nobody >/dev/null
"${as_root[@]}" smbd --foreground -s "$work/smb.conf" >"$work/smbd.out" 2>&1 &
smbd_pid=$!
# smbclient takes the password from PASSWD, so that it is on no command line.
for _ in $(seq 50); do
  if PASSWD="$password" smbclient -p "$port" -U nobody //127.0.0.1/data -c ls >/dev/null 2>&1; then break; fi
  sleep 0.1
done
PASSWD="$password" smbclient -p "$port" -U nobody //127.0.0.1/data -c ls >/dev/null || {
  echo "smbd did not serve the share:"; cat "$work/smbd.out" "$work/smbd.log" 2>/dev/null; exit 1; }

export XDG_RUNTIME_DIR="$work/runtime" HALVOREN_SMB_SHARE="//127.0.0.1:$port/data" HALVOREN_SMB_USER=nobody
export HALVOREN_SMB_PASSWORD="$password"
# GIO's client side of GVFS keeps two 8-byte blocks of its D-Bus plumbing to the end of the
# process, which the leak checker of a sanitizer build reports; leaks stay checked everywhere else.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}detect_leaks=0"
# Into a file: the bus's helpers may hold a pipe open after the bus is gone.
status=0
dbus-run-session -- "$tests" --gtest_filter='GioSmbShare.*' >"$work/test.out" 2>&1 </dev/null || status=$?
out=$(cat "$work/test.out")
echo "$out"
[ $status -eq 0 ] || exit $status
if grep -q SKIPPED <<<"$out"; then echo "the share test was skipped"; exit 1; fi
grep -q '\[  PASSED  \] 1 test' <<<"$out"

#!/usr/bin/env bash
# scripts/setup while another package installation holds the package lock: it waits and says so,
# then installs; a lock held past its wait fails with a message. apt-get is a stand-in that
# answers as apt does while the lock file ZUV_FAKE_LOCK exists: with DPkg::Lock::Timeout it
# waits ("Waiting for cache lock: ..."), without it (or as the package lists' lock, which it
# does not wait for: mode "lists") it fails at once ("E: Could not get lock ...", exit 100).
# usage: SetupLockTest.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/setup" "$work/tree/scripts/setup"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

stand_in() { printf '#!/bin/bash\n%s\n' "$2" >"$work/bin/$1" && chmod +x "$work/bin/$1"; }
stand_in dpkg-query 'exit 1'   # nothing installed
stand_in id 'echo 0'           # root
stand_in node 'exit 0'
stand_in npm 'exit 0'
cat >"$work/bin/apt-get" <<'APT'
#!/bin/bash
timeout=
for a in "$@"; do case $a in DPkg::Lock::Timeout=*) timeout=${a#*=} ;; esac; done
lock=/var/lib/dpkg/lock-frontend
[ "$1 $2" = "-o DPkg::Lock::Timeout=$timeout" ] && [ "$3" = update ] && lock=/var/lib/apt/lists/lock
if [ -e "$ZUV_FAKE_LOCK" ]; then
  if [ -n "$timeout" ] && [ "$ZUV_FAKE_MODE" != lists ]; then
    for ((i = 0; i < timeout && i < 60; i++)); do
      [ -e "$ZUV_FAKE_LOCK" ] || break
      printf '\rWaiting for cache lock: Could not get lock %s. It is held by process 4242 (apt-get)... %ds' "$lock" "$i" >&2
      sleep 1
    done
    printf '\n' >&2
  fi
  if [ -e "$ZUV_FAKE_LOCK" ]; then
    echo "E: Could not get lock $lock. It is held by process 4242 (apt-get)" >&2
    echo "E: Unable to acquire the dpkg frontend lock ($lock), is another process using it?" >&2
    exit 100
  fi
fi
echo "$*" >>"$ZUV_FAKE_LOG"
APT
chmod +x "$work/bin/apt-get"

# Each case: the stand-in's mode, the wait setup is given, how long the lock is held (s).
cases=(
  "dpkg 60 3"
  "lists 60 3"
  "dpkg 2 20"
)
for c in "${cases[@]}"; do
  read -r mode wait held <<<"$c"
  name="$mode, wait $wait s, lock held $held s"
  : >"$work/log"
  touch "$work/lock"
  PATH="$work/bin:$PATH" ZUV_FAKE_LOCK="$work/lock" ZUV_FAKE_LOG="$work/log" ZUV_FAKE_MODE="$mode" \
    ZUV_SETUP_LOCK_WAIT="$wait" bash "$work/tree/scripts/setup" >"$work/out" 2>&1 &
  setup=$!
  sleep 2
  kill -0 "$setup" 2>/dev/null || fail "$name: setup did not wait for the lock ($(cat "$work/out"))"
  grep -q "setup: another package installation holds the package lock; waiting" "$work/out" ||
    fail "$name: setup did not say it waits ($(cat "$work/out"))"
  (sleep $((held - 2)); rm -f "$work/lock") &
  remover=$!
  status=0
  wait "$setup" || status=$?
  kill "$remover" 2>/dev/null || true
  wait "$remover" 2>/dev/null || true
  if [ "$held" -lt "$wait" ]; then
    [ "$status" -eq 0 ] || fail "$name: setup failed (exit $status): $(cat "$work/out")"
    grep -q "^-o DPkg::Lock::Timeout=$wait update" "$work/log" || fail "$name: no update ($(cat "$work/log"))"
    grep -q "^-o DPkg::Lock::Timeout=$wait install .* xvfb " "$work/log" || fail "$name: no install ($(cat "$work/log"))"
    [ "$(grep -c "holds the package lock" "$work/out")" -eq 1 ] || fail "$name: said it more than once: $(cat "$work/out")"
  else
    [ "$status" -ne 0 ] || fail "$name: setup answered success"
    grep -q "the package lock was still held after $wait s" "$work/out" || fail "$name: no message ($(cat "$work/out"))"
    [ ! -s "$work/log" ] || fail "$name: installed regardless ($(cat "$work/log"))"
  fi
done

[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))

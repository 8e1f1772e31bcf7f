#!/usr/bin/env bash
# scripts/test-env ended by a signal while its command runs: the recording the command made is
# moved out and the environment's folder goes, for each of SIGTERM, SIGINT and SIGHUP. The tools
# it starts are stand-ins; dbus-run-session's, like the real one, ends at once on SIGTERM or
# SIGHUP and passes nothing on to its command.
# usage: TestEnvSignalTest.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/bin" "$work/tmp"
cp "$source_dir/scripts/test-env" "$work/tree/scripts/test-env"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in bash env sh mktemp chmod dirname rm mkdir cat tr grep sleep seq date id find ls mv printf true false ln basename; do
  real=$(command -v "$tool") && ln -s "$real" "$work/bin/$tool"
done
stand_in() { printf '#!/bin/bash\n%s\n' "$2" >"$work/bin/$1" && chmod +x "$work/bin/$1"; }
stand_in dbus-run-session 'shift; (exec "$@") & wait $!'
# Xvfb names its display on the descriptor it is given and runs until stopped.
stand_in Xvfb 'while [ $# -gt 0 ]; do [ "$1" = -displayfd ] && fd=$2; shift; done; echo 99 >&"$fd"; echo $$ >>"$ZUV_PIDS"; exec sleep 600'
for tool in openbox gnome-keyring-daemon pulseaudio pactl; do stand_in "$tool" 'exit 0'; done

# The command: a recording as the program writes it, then it waits to be stopped.
cat >"$work/command" <<'COMMAND'
#!/bin/bash
mkdir -p "$XDG_DATA_HOME/ZUVMeeting/record/meeting1"
echo pcm >"$XDG_DATA_HOME/ZUVMeeting/record/meeting1/audio.pcm"
echo $$ >>"$ZUV_PIDS"
echo "$HOME" >"$ZUV_READY.home"
echo "$ZUV_TEST_ENV_ROOT" >"$ZUV_READY"
exec sleep 600
COMMAND
chmod +x "$work/command"

# The last case with its home behind a link, by a name with a space and letters outside ASCII.
for c in TERM INT HUP "TERM odd"; do
  read -r sig odd <<<"$c"
  label="$sig${odd:+ (odd home)}" keep="$work/kept-$sig$odd" ready="$work/ready-$sig$odd" out="$work/out-$sig$odd"
  # A subshell, so Ctrl-C's signal is not ignored as it is by a plain background command.
  (exec env -i PATH="$work/bin" HOME="$work" TMPDIR="$work/tmp" ZUV_TEST_ENV_KEEP="$keep" ZUV_READY="$ready" \
    ZUV_PIDS="$work/pids" ${odd:+ZUV_TEST_ODD_PATHS=1} "$work/bin/bash" "$work/tree/scripts/test-env" "$work/command" \
    >"$out" 2>&1) &
  env_pid=$!
  for _ in $(seq 1 100); do [ -s "$ready" ] && break; sleep 0.1; done
  [ -s "$ready" ] || { fail "$label: the command did not start ($(cat "$out"))"; kill "$env_pid"; continue; }
  root=$(cat "$ready")
  if [ -n "$odd" ]; then
    [ "$(cat "$ready.home")" = "$root/link/zuv home é中/home" ] && [ -L "$root/link" ] ||
      fail "$label: its home is $(cat "$ready.home")"
  fi
  kill -"$sig" "$env_pid"
  ended=
  for _ in $(seq 1 100); do kill -0 "$env_pid" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
  if [ -z "$ended" ]; then
    fail "$label: test-env still runs 10 s after the signal"
    kill -KILL "$env_pid"
  fi
  wait "$env_pid" 2>/dev/null && fail "$label: test-env answered success" || true
  kept=$(find "$keep" -path '*/ZUVMeeting/record/meeting1/audio.pcm' 2>/dev/null | head -n 1) || true
  [ -n "$kept" ] && [ "$(cat "$kept")" = pcm ] || fail "$label: the recording was not kept in $keep"
  # Its folder goes only once what it started has stopped.
  for _ in $(seq 1 50); do [ -e "$root" ] || break; sleep 0.1; done
  [ ! -e "$root" ] || fail "$label: the environment's folder $root is left behind"
  # What it started is gone with it (a test-env left running is stopped here, by its processes).
  while read -r pid; do
    if kill -0 "$pid" 2>/dev/null; then fail "$label: process $pid it started still runs"; kill "$pid"; fi
  done <"$work/pids"
  : >"$work/pids"
  if [ -s "$root/inner" ]; then kill "$(cat "$root/inner")" 2>/dev/null || true; fi
done

[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))

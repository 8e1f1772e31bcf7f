#!/usr/bin/env bash
# scripts/test-env in a copy of the tree whose scripts/setup is a stand-in, on a PATH that holds
# only the basic tools and stand-ins of what the environment starts. Each stand-in writes its
# name to a log, so the order in which setup and the environment ran can be read.
# usage: TestEnvSetupTest.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source_dir/scripts/test-env" "$work/tree/scripts/test-env"
log=$work/log
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in bash env sh mktemp chmod dirname rm mkdir cat tr grep sleep seq date id find ls mv printf true false ln basename; do
  real=$(command -v "$tool") && ln -s "$real" "$work/bin/$tool"
done
tools=(dbus-run-session Xvfb openbox gnome-keyring-daemon pulseaudio pactl)

# The stand-in of every tool: logs its name; dbus-run-session stops there (what follows is the
# real environment, which this test does not start).
cat >"$work/stand-in" <<'STANDIN'
#!/bin/bash
echo "$(basename "$0")" >>"$ZUV_STANDIN_LOG"
STANDIN
chmod +x "$work/stand-in"
# The setup stand-in: logs and installs the tools named in ZUV_STANDIN_INSTALL (all: every one).
cat >"$work/tree/scripts/setup" <<STANDIN
#!/bin/bash
echo setup >>"\$ZUV_STANDIN_LOG"
[ "\${ZUV_STANDIN_SETUP_FAILS:-}" = 1 ] && exit 1
for t in ${tools[*]}; do ln -sf "$work/stand-in" "$work/bin/\$t"; done
STANDIN
chmod +x "$work/tree/scripts/setup"

run() {
  : >"$log"
  status=0
  env -i PATH="$work/bin" HOME="$work" TMPDIR="$work" ZUV_STANDIN_LOG="$log" "$@" \
    "$work/bin/bash" "$work/tree/scripts/test-env" true >"$work/out" 2>&1 || status=$?
}

# A fresh machine: Xvfb and the rest are missing, so setup runs before the D-Bus session starts.
run
[ "$(tr '\n' ' ' <"$log")" = "setup dbus-run-session " ] || fail "fresh machine: ran '$(tr '\n' ' ' <"$log")'"

# Everything present: setup is not run again.
run
[ "$(tr '\n' ' ' <"$log")" = "dbus-run-session " ] || fail "all present: ran '$(tr '\n' ' ' <"$log")'"

# One tool gone (pulseaudio removed by hand): setup again.
rm -f "$work/bin/pulseaudio"
run
[ "$(tr '\n' ' ' <"$log")" = "setup dbus-run-session " ] || fail "one missing: ran '$(tr '\n' ' ' <"$log")'"

# A setup that fails (no root) while only the window manager is missing: it starts without one.
rm -f "$work/bin/openbox"
run ZUV_STANDIN_SETUP_FAILS=1
[ "$(tr '\n' ' ' <"$log")" = "setup dbus-run-session " ] || fail "failed setup, no openbox: ran '$(tr '\n' ' ' <"$log")'"

# A setup that fails while the X server is missing: nothing starts, the command fails and says why.
rm -f "$work/bin/Xvfb"
run ZUV_STANDIN_SETUP_FAILS=1
[ "$(tr '\n' ' ' <"$log")" = "setup " ] || fail "failed setup: ran '$(tr '\n' ' ' <"$log")'"
[ "$status" -ne 0 ] || fail "failed setup: test-env answered success"
grep -q "Xvfb is missing, so the environment cannot start" "$work/out" || fail "failed setup: no message ($(cat "$work/out"))"

[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))

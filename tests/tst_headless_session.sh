#!/usr/bin/env bash
# The tests' sound session (scripts/headless-session.sh) on SOUND_SERVER,
# started from a terminal of a desktop that runs PulseAudio
# (stand-in-desktop.sh), with and without PULSE_SERVER: the server starts
# and is all its command sees; the desktop's server and bus are left as
# they were; PipeWire's session opens no device; nothing of a session runs
# on after it, also when ctest's timeout stops it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
session=$here/../scripts/headless-session.sh
export SOUND_SERVER=${SOUND_SERVER:-pulseaudio}
server=$SOUND_SERVER

if [ -z "${DESKTOP_RUNTIME:-}" ]; then
  "$session" --check || exit 77
  rc=0
  for pulse_server in set unset; do
    DESKTOP_PULSE_SERVER=$pulse_server "$here/stand-in-desktop.sh" "$0" || rc=1
  done
  exit $rc
fi

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAIL ($server, PULSE_SERVER ${DESKTOP_PULSE_SERVER:-set}): $what" >&2
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the desktop's server and bus hold, as its own clients see them.
desktop_state() {
  PULSE_SERVER=$DESKTOP_PULSE pactl list short modules
  PULSE_SERVER=$DESKTOP_PULSE pactl get-default-sink
  PULSE_SERVER=$DESKTOP_PULSE pactl get-default-source
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -o 'string "[^:][^"]*"' | sort
}

# The processes that run with a session's runtime folder.
session_processes() {
  grep -l -s -a -F "XDG_RUNTIME_DIR=$1" /proc/[0-9]*/environ | cut -d/ -f3
}

# What a session's command sees, written to files in $work.
cat >"$work/inside.sh" <<'EOF'
echo "$XDG_RUNTIME_DIR" >"$WORK/runtime"
pactl info >"$WORK/info"
pactl list short sinks >"$WORK/sinks"
dbus-send --session --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames >/dev/null 2>&1 &&
  echo yes >"$WORK/bus"
pids=$(grep -l -s -a -F "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR" /proc/[0-9]*/environ | cut -d/ -f3)
for pid in $pids; do cat "/proc/$pid/comm"; done | sort >"$WORK/servers"
for pid in $pids; do grep -o 'libspa-[a-z0-9-]*\.so' "/proc/$pid/maps"; done | sort -u >"$WORK/plugins"
EOF

before=$(desktop_state)
WORK=$work "$session" bash "$work/inside.sh" 2>"$work/stderr"
rc=$?
check "the session starts: $(cat "$work/stderr")" test $rc -eq 0
runtime=$(cat "$work/runtime" 2>/dev/null)
check "its clients reach its own server" grep -qxF "Server String: unix:$runtime/pulse/native" "$work/info"
check "its server plays to vsink by default" grep -qx "Default Sink: vsink" "$work/info"
check "the desktop's sink is not there" bash -c "! grep -q speakers '$work/sinks'"
check "the command sees no session bus" test ! -e "$work/bus"
check "the desktop is as it was" test "$(desktop_state)" = "$before"
check "nothing of the session runs on" test -z "$(session_processes "$runtime")"
if [ "$server" = pipewire ]; then
  check "PipeWire's session runs its servers" \
    test "$(tr '\n' ' ' <"$work/servers")" = "bash dbus-daemon pipewire pipewire-pulse wireplumber "
  check "PipeWire's session loads no device plugin: $(tr '\n' ' ' <"$work/plugins")" \
    bash -c "grep -q libspa-support '$work/plugins' && ! grep -E -q 'alsa|v4l2|libcamera|bluez' '$work/plugins'"
fi

# A session stopped by ctest's timeout takes its servers with it.
cat >"$work/CTestTestfile.cmake" <<EOF
add_test(session "$session" bash -c "echo \$XDG_RUNTIME_DIR >$work/runtime; exec sleep 60")
set_tests_properties(session PROPERTIES TIMEOUT 5 ENVIRONMENT "SOUND_SERVER=$server")
EOF
rm -f "$work/runtime"
ctest --test-dir "$work" >"$work/ctest.log" 2>&1
check "ctest stops the session at its timeout" grep -q Timeout "$work/ctest.log"
runtime=$(cat "$work/runtime" 2>/dev/null)
check "the session had started" test -n "$runtime"
check "nothing of the stopped session runs on" test -z "$(session_processes "$runtime")"
# A killed session cannot remove its folder.
[ -n "$runtime" ] && rm -rf "$runtime"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

#!/usr/bin/env bash
# The tests' sound session (scripts/headless-session.sh) on SOUND_SERVER,
# started from a terminal of a desktop (stand-in-desktop.sh) with
# PULSE_SERVER on a desktop of the same server, and without it on the
# machine's usual desktop, on a display of its own: the server starts and is
# all its command sees; the command has no session bus, and its clients
# start none (where dbus-x11 is installed, libdbus would start one on the
# display); the desktop's server and bus are left as they were; neither
# the session's PipeWire nor the stand-in desktop's opens a device, and
# neither starts where it cannot keep PipeWire off them; nothing of a
# session runs on after it, also when ctest's timeout stops it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
session=$here/../scripts/headless-session.sh
export SOUND_SERVER=${SOUND_SERVER:-pulseaudio}
server=$SOUND_SERVER

if [ "${1:-}" != --on-the-desktop ]; then
  "$session" --check
  rc=$?
  # 77: the server's programs are missing; anything else is a failure.
  [ $rc -eq 0 ] || exit $rc
  DESKTOP_PULSE_SERVER=set DESKTOP_SOUND_SERVER=$server "$here/stand-in-desktop.sh" "$0" --on-the-desktop || rc=1
  DESKTOP_PULSE_SERVER="unset" "$here/stand-in-desktop.sh" "$0" --on-the-desktop || rc=1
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

# The desktop's clients, as stand-in-desktop.sh has them.
desktop_pactl() { XDG_CONFIG_HOME=$DESKTOP_RUNTIME/home/.config PULSE_SERVER=$DESKTOP_PULSE pactl "$@"; }

# What the desktop's server and bus hold, as its own clients see them.
desktop_state() {
  desktop_pactl list short modules
  desktop_pactl get-default-sink
  desktop_pactl get-default-source
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.ListNames |
    grep -o 'string "[^:][^"]*"' | sort
}

# The processes that run with a session's runtime folder.
session_processes() {
  grep -l -s -a -F "XDG_RUNTIME_DIR=$1" /proc/[0-9]*/environ | cut -d/ -f3
}
# The device plugins of PipeWire's that they have loaded.
device_plugins() {
  for pid in "$@"; do grep -o -E 'libspa-(alsa|v4l2|libcamera|bluez)[a-z0-9-]*\.so' "/proc/$pid/maps"; done 2>/dev/null |
    sort -u | tr '\n' ' '
}

# A bus that libdbus starts for a client on the display is recorded in the
# home folder.
autolaunched_buses() { ls "$HOME/.dbus/session-bus" 2>/dev/null; }
buses_before=$(autolaunched_buses)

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
check "no session bus was started on the display" test "$(autolaunched_buses)" = "$buses_before"
check "the desktop is as it was" test "$(desktop_state)" = "$before"
# shellcheck disable=SC2046
desktop_devices=$(device_plugins $(session_processes "$DESKTOP_RUNTIME"))
check "the desktop loads no device plugin: $desktop_devices" test -z "$desktop_devices"
check "nothing of the session runs on" test -z "$(session_processes "$runtime")"
if [ "$server" = pipewire ]; then
  check "PipeWire's session runs its servers" \
    test "$(tr '\n' ' ' <"$work/servers")" = "bash dbus-daemon pipewire pipewire-pulse wireplumber "
  check "PipeWire's session loads no device plugin: $(tr '\n' ' ' <"$work/plugins")" \
    bash -c "grep -q libspa-support '$work/plugins' && ! grep -E -q 'alsa|v4l2|libcamera|bluez' '$work/plugins'"
fi

# A session stopped by ctest's timeout takes its servers with it. The
# timeout runs from the moment the session's command has started, however
# long the servers took to start on a busy machine. (Once a test is enough.)
if [ "${DESKTOP_PULSE_SERVER:-set}" = set ]; then
  cat >"$work/CTestTestfile.cmake" <<EOF
add_test(session "$session" bash -c "echo \$XDG_RUNTIME_DIR >$work/runtime; echo session-started; exec sleep 600")
set_tests_properties(session PROPERTIES TIMEOUT 120 TIMEOUT_AFTER_MATCH "2;session-started"
                     ENVIRONMENT "SOUND_SERVER=$server")
EOF
  rm -f "$work/runtime"
  ctest --test-dir "$work" >"$work/ctest.log" 2>&1
  check "ctest stops the session at its timeout" grep -q Timeout "$work/ctest.log"
  runtime=$(cat "$work/runtime" 2>/dev/null)
  check "the session had started" test -n "$runtime"
  check "nothing of the stopped session runs on" test -z "$(session_processes "$runtime")"
  # A killed session cannot remove its folder.
  [ -n "$runtime" ] && rm -rf "$runtime"
fi

# Where WirePlumber's no-devices configuration cannot be written (a full or
# read-only runtime folder), neither a session nor a stand-in desktop
# starts: their WirePlumber would take the machine's devices. The scripts
# run as they are, beside a helper that fails. (Once is enough.)
if [ "$server" = pipewire ] && [ "${DESKTOP_PULSE_SERVER:-set}" = set ]; then
  mkdir -p "$work/failing/scripts" "$work/failing/tests"
  cp "$session" "$work/failing/scripts/"
  cp "$here/stand-in-desktop.sh" "$work/failing/tests/"
  printf '#!/bin/sh\necho "No space left on device" >&2\nexit 1\n' >"$work/failing/scripts/wireplumber-no-devices.sh"
  chmod +x "$work/failing/scripts/wireplumber-no-devices.sh"
  for starter in scripts/headless-session.sh tests/stand-in-desktop.sh; do
    rm -f "$work/ran"
    DESKTOP_SOUND_SERVER=pipewire "$work/failing/$starter" touch "$work/ran" 2>"$work/stderr"
    rc=$?
    check "$starter without its no-devices configuration fails" test $rc -ne 0
    check "$starter says why: $(cat "$work/stderr")" grep -q "WirePlumber's configuration.*could not be written" "$work/stderr"
    check "$starter runs no command" test ! -e "$work/ran"
  done
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

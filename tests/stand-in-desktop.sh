#!/usr/bin/env bash
# Runs a command as from a terminal of a desktop that runs PulseAudio (or,
# where PulseAudio is not installed or DESKTOP_SOUND_SERVER=pipewire says so,
# PipeWire with its PulseAudio server, as GNOME does, whose WirePlumber
# leaves the machine's sound cards, cameras and Bluetooth devices to the real
# desktop): a session bus of its own, with the sound server on it (a
# PulseAudio takes the bus name a PulseAudio takes) whose default sink is a
# null sink "speakers", and PULSE_SERVER, PULSE_SINK and PULSE_SOURCE
# pointing at that server, as some desktops and remote sound set-ups have
# them. With DESKTOP_PULSE_SERVER=unset
# PULSE_SERVER stays unset: the desktop's clients find the server in the
# desktop's runtime folder, as on most desktops.
#
# The command finds the desktop's runtime folder in DESKTOP_RUNTIME and the
# desktop server's address in DESKTOP_PULSE; it runs with the desktop's
# XDG_RUNTIME_DIR and DBUS_SESSION_BUS_ADDRESS.
set -uo pipefail

# A desktop of its own also when it runs from within another (the test of
# the sound session runs one, and the suite may run from one).
if [ "${1:-}" != --on-its-bus ]; then
  DESKTOP_RUNTIME=$(mktemp -d)
  chmod 700 "$DESKTOP_RUNTIME"
  export DESKTOP_RUNTIME
  dbus-run-session -- "$0" --on-its-bus "$@"
  rc=$?
  rm -rf "$DESKTOP_RUNTIME"
  exit $rc
fi
shift

for name in $(compgen -e); do
  case $name in PULSE_* | PIPEWIRE_*) unset "$name" ;; esac
done
export XDG_RUNTIME_DIR=$DESKTOP_RUNTIME
export DESKTOP_PULSE=unix:$XDG_RUNTIME_DIR/pulse/native
home=$XDG_RUNTIME_DIR/home
mkdir -p "$home/.config"
servers=()
# A server of the desktop's, ended with this script.
start() {
  env -u DISPLAY HOME="$home" XDG_CONFIG_HOME="$home/.config" PIPEWIRE_LOG_SYSTEMD=false \
    setpriv --pdeathsig TERM "$@" >>"$XDG_RUNTIME_DIR/servers.log" 2>&1 &
  servers+=($!)
}
trap 'kill "${servers[@]}" 2>/dev/null; wait "${servers[@]}"' EXIT
# The desktop's own clients keep their cookie in the desktop's home
# ($DESKTOP_RUNTIME/home), not in the user's.
desktop_pactl() { XDG_CONFIG_HOME=$home/.config PULSE_SERVER=$DESKTOP_PULSE pactl "$@"; }

server=${DESKTOP_SOUND_SERVER:-pulseaudio}
command -v pulseaudio >/dev/null || server=pipewire
if [ "$server" = pulseaudio ]; then
  start pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-level=error \
    -L module-native-protocol-unix -L "module-null-sink sink_name=speakers"
  owns_its_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
      string:org.PulseAudio1 >/dev/null
  }
else
  # Without it WirePlumber would take the machine's devices from the real
  # desktop: no stand-in desktop then.
  if ! "$(dirname "$0")/../scripts/wireplumber-no-devices.sh" "$home/.config"; then
    echo "stand-in-desktop: WirePlumber's configuration, which keeps it off the machine's devices, could not be written in $home/.config" >&2
    exit 1
  fi
  start pipewire
  for _ in $(seq 200); do [ -S "$XDG_RUNTIME_DIR/pipewire-0" ] && break; sleep 0.1; done
  start wireplumber
  start pipewire-pulse
  for _ in $(seq 200); do desktop_pactl info >/dev/null 2>&1 && break; sleep 0.1; done
  desktop_pactl load-module module-null-sink sink_name=speakers >/dev/null
  owns_its_name() { true; }
fi

for _ in $(seq 200); do desktop_pactl set-default-sink speakers >/dev/null 2>&1 && break; sleep 0.1; done
if ! desktop_pactl set-default-sink speakers || ! owns_its_name; then
  echo "stand-in-desktop: the desktop's sound server did not start:" >&2
  cat "$XDG_RUNTIME_DIR/servers.log" >&2
  exit 1
fi

export PULSE_SINK=speakers PULSE_SOURCE=speakers.monitor
[ "${DESKTOP_PULSE_SERVER:-set}" = unset ] || export PULSE_SERVER=$DESKTOP_PULSE
"$@"

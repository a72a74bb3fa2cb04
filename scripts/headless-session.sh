#!/usr/bin/env bash
# Runs a command with a sound server of its own, in a private runtime folder:
# a null sink "vsink" as the default output, and a pipe source "fifosrc" for
# exact microphone input at $MIC_FIFO. (Each test gets a display of its own
# from ctest.)
#
# SOUND_SERVER picks the server (by default PulseAudio where it is
# installed, else PipeWire, as on GNOME, whose PipeWire excludes it):
# - pulseaudio. The sink never rewinds: a sink that does
#   re-renders what it mixed ahead when a stream starts, and its monitor,
#   which has passed the first mix on already, drops the first milliseconds
#   of the stream. Without rewinds the monitor hears exactly what the sink
#   plays.
# - pipewire: PipeWire with WirePlumber and its PulseAudio server, as
#   Debian's desktop runs them; the graph's clock runs at SOUND_RATE
#   (16000, the program's own rate, by default; desktops run 48000).
#
# The session is its own also when it runs from a terminal of a desktop:
# - nothing of the desktop's sound set-up (PULSE_*, PIPEWIRE_* and the like,
#   the user's client configuration) reaches the servers or the command:
#   the command's sound clients reach the session's server only;
# - the command keeps its configuration, data and caches in folders of the
#   session's, not the user's;
# - the servers run with a home, a configuration and a session bus of their
#   own (PulseAudio with none), away from the desktop's display; the
#   command is given no session bus, as on a machine without a desktop, so
#   nothing it runs reaches the desktop's keyring, tray or sound server
#   through one; nor can its clients start a bus of their own on the
#   display (libdbus does, through dbus-launch, where dbus-x11 is installed:
#   a bus that outlives the command and writes into the user's home), as
#   the runtime folder's "bus" socket, where they look first, answers none;
# - PipeWire's session manager opens no sound card, camera or Bluetooth
#   device;
# - the servers end with the session however it ends, a kill included.
#
# "headless-session.sh --check" starts nothing: it exits 0 when
# SOUND_SERVER's programs are installed, else 77 with the reason (and 2 for
# a server it does not know).
set -uo pipefail

missing_programs() {
  local programs=(pulseaudio pactl) missing=()
  [ "$1" = pipewire ] && programs=(pipewire wireplumber pipewire-pulse pactl dbus-daemon)
  for p in "${programs[@]}"; do command -v "$p" >/dev/null || missing+=("$p"); done
  echo "${missing[*]}"
}

if [ -z "${SOUND_SERVER:-}" ]; then
  SOUND_SERVER=pulseaudio
  [ -n "$(missing_programs pulseaudio)" ] && [ -z "$(missing_programs pipewire)" ] && SOUND_SERVER=pipewire
fi
export SOUND_SERVER

case $SOUND_SERVER in
  pulseaudio | pipewire) ;;
  *) echo "headless-session: no sound server '$SOUND_SERVER'" >&2; exit 2 ;;
esac
not_installed=$(missing_programs "$SOUND_SERVER")
if [ -n "$not_installed" ]; then
  echo "headless-session: $SOUND_SERVER's session cannot start: not installed: $not_installed" >&2
  exit 77
fi
[ "${1:-}" = "--check" ] && exit 0

# What a desktop's terminal may hand down that points sound clients, the
# servers or their plugins elsewhere, or at the desktop's session bus.
for name in $(compgen -e); do
  case $name in
    PULSE_* | PIPEWIRE_* | SPA_* | WIREPLUMBER_* | DBUS_SESSION_BUS_*) unset "$name" ;;
  esac
done

runtime=$(mktemp -d)
chmod 700 "$runtime"
own=$runtime/servers
mkdir -p "$own/home" "$own/config" "$own/state"
export XDG_RUNTIME_DIR=$runtime
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
# In place of the user's client.conf; with the server gone, a client fails
# instead of starting a server of its own.
export PULSE_CLIENTCONFIG=$own/client.conf
echo 'autospawn = no' >"$PULSE_CLIENTCONFIG"
export MIC_FIFO=$XDG_RUNTIME_DIR/mic.fifo
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$runtime/bus"
# The command's own configuration, data and cache folders: what its
# programs keep there (Qt's file dialog history, web engine profiles, a
# keyring, shader caches) stays out of the user's.
mkdir -p "$runtime/home/config" "$runtime/home/data" "$runtime/home/cache" "$runtime/home/state"
export XDG_CONFIG_HOME=$runtime/home/config XDG_DATA_HOME=$runtime/home/data
export XDG_CACHE_HOME=$runtime/home/cache XDG_STATE_HOME=$runtime/home/state
children=()

# The servers' environment, and their clients' in this script: no display
# (PipeWire would ring the display's bell, libpulse would read the display's
# sound settings), a home of their own, and the bus they are given.
use_bus() {
  servers_env=(env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY HOME="$own/home" XDG_CONFIG_HOME="$own/config"
               XDG_STATE_HOME="$own/state" XDG_DATA_HOME="$own/home/.local/share"
               XDG_CACHE_HOME="$own/home/.cache" DBUS_SESSION_BUS_ADDRESS="$1" PIPEWIRE_LOG_SYSTEMD=false)
}
# PulseAudio's: an address nothing listens on.
use_bus "unix:path=$own/no-bus"

# Starts a server in the background, as this shell's own child, told to end
# when this shell does.
start() {
  "${servers_env[@]}" setpriv --pdeathsig TERM "$@" >"$own/$1.log" 2>&1 &
  children+=($!)
}

start_pulseaudio() {
  start pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --log-level=error \
    -L module-native-protocol-unix \
    -L "module-null-sink sink_name=vsink rate=16000 channels=1 norewinds=1" \
    -L "module-pipe-source source_name=fifosrc file=$MIC_FIFO format=s16le rate=16000 channels=1"
  wait_for_server
}

start_pipewire() {
  local rate=${SOUND_RATE:-16000} config=$own/config
  mkdir -p "$config/pipewire/pipewire.conf.d"
  # Made before any client runs: pipewire-pulse fails to start when a
  # client's library makes this folder between its look and its mkdir.
  mkdir -m 700 "$PULSE_RUNTIME_PATH"
  # The graph runs in cycles of a fixed length, longer than the longest
  # stall seen here: a virtual machine with every core busy holds even
  # real-time threads back for up to 100 ms. PipeWire drops a whole cycle of
  # every stream (pacat's too) when its threads miss one, where PulseAudio
  # catches up. The server still takes audio in whole cycles, as on a
  # desktop, only longer ones: at least 120 ms, a power of two of frames.
  local quantum=1024
  while [ $((quantum * 1000 / rate)) -lt 120 ]; do quantum=$((quantum * 2)); done
  export SOUND_CYCLE_MS=$((quantum * 1000 / rate))
  printf 'context.properties = { default.clock.rate = %s default.clock.allowed-rates = [ %s ]
    default.clock.quantum = %s default.clock.min-quantum = %s default.clock.max-quantum = %s }\n' \
    "$rate" "$rate" "$quantum" "$quantum" "$quantum" >"$config/pipewire/pipewire.conf.d/rate.conf"
  # Without it WirePlumber would take the machine's devices: no session then.
  if ! "$(dirname "$0")/wireplumber-no-devices.sh" "$config"; then
    echo "headless-session: WirePlumber's configuration, which keeps it off the machine's devices, could not be written in $config" >&2
    return 1
  fi
  start_bus || return 1
  start pipewire
  for _ in $(seq 200); do [ -S "$runtime/pipewire-0" ] && break; sleep 0.1; done
  start wireplumber
  start pipewire-pulse
  wait_for_server || return 1
  "${servers_env[@]}" pactl load-module module-null-sink sink_name=vsink rate=16000 channels=1 >/dev/null &&
    "${servers_env[@]}" pactl load-module module-pipe-source source_name=fifosrc file="$MIC_FIFO" format=s16le \
      rate=16000 channels=1 >/dev/null
}

# A session bus for PipeWire's servers alone; it can start no service.
start_bus() {
  local socket=$own/bus
  printf '<busconfig><type>session</type><listen>unix:path=%s</listen><auth>EXTERNAL</auth>
    <policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
    <allow own="*"/></policy></busconfig>\n' "$socket" >"$own/bus.conf"
  start dbus-daemon --nofork --nopidfile --config-file="$own/bus.conf"
  for _ in $(seq 200); do [ -S "$socket" ] && break; sleep 0.1; done
  [ -S "$socket" ] && use_bus "unix:path=$socket"
}

wait_for_server() {
  for _ in $(seq 200); do "${servers_env[@]}" pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

stop_servers() {
  [ ${#children[@]} -gt 0 ] && kill "${children[@]}" 2>/dev/null
  wait "${children[@]}" 2>/dev/null
  rm -rf "$runtime"
}
trap stop_servers EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

if ! "start_$SOUND_SERVER"; then
  echo "headless-session: $SOUND_SERVER did not start" >&2
  for log in "$own"/*.log; do [ -s "$log" ] && sed "s|^|  $(basename "$log" .log): |" "$log" >&2; done
  exit 1
fi
# The session manager learns of new nodes a moment after they are made.
for _ in $(seq 200); do "${servers_env[@]}" pactl set-default-sink vsink >/dev/null 2>&1 && break; sleep 0.1; done
for _ in $(seq 200); do "${servers_env[@]}" pactl set-default-source vsink.monitor >/dev/null 2>&1 && break; sleep 0.1; done

"$@"

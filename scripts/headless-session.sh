#!/usr/bin/env bash
# Runs a command with a sound server of its own, in a private runtime folder:
# a null sink "vsink" as the default output, and a pipe source "fifosrc" for
# exact microphone input at $MIC_FIFO. (Each test gets a display of its own
# from ctest.)
#
# SOUND_SERVER picks the server:
# - pulseaudio (the default). The sink never rewinds: a sink that does
#   re-renders what it mixed ahead when a stream starts, and its monitor,
#   which has passed the first mix on already, drops the first milliseconds
#   of the stream. Without rewinds the monitor hears exactly what the sink
#   plays.
# - pipewire: PipeWire with WirePlumber and its PulseAudio server, as
#   Debian's desktop runs them; the graph's clock runs at SOUND_RATE
#   (16000, the program's own rate, by default; desktops run 48000). Its
#   session bus and its state are private to it: the command sees neither.
set -uo pipefail

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
export MIC_FIFO=$XDG_RUNTIME_DIR/mic.fifo
export SOUND_SERVER=${SOUND_SERVER:-pulseaudio}
children=()

start_pulseaudio() {
  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --log-level=error \
    -L module-native-protocol-unix \
    -L "module-null-sink sink_name=vsink rate=16000 channels=1 norewinds=1" \
    -L "module-pipe-source source_name=fifosrc file=$MIC_FIFO format=s16le rate=16000 channels=1" \
    2>/dev/null
  wait_for_server
}

start_pipewire() {
  local rate=${SOUND_RATE:-16000} config=$runtime/config bus
  mkdir -p "$config/pipewire/pipewire.conf.d" "$runtime/state"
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
  bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1 2>/dev/null) || return 1
  children+=("$(sed -n 2p <<<"$bus")")
  local env=(env DBUS_SESSION_BUS_ADDRESS="$(sed -n 1p <<<"$bus")" XDG_CONFIG_HOME="$config"
             XDG_STATE_HOME="$runtime/state" PIPEWIRE_LOG_SYSTEMD=false)
  "${env[@]}" pipewire >/dev/null 2>&1 &
  children+=($!)
  for _ in $(seq 200); do [ -S "$runtime/pipewire-0" ] && break; sleep 0.1; done
  "${env[@]}" wireplumber >/dev/null 2>&1 &
  children+=($!)
  "${env[@]}" pipewire-pulse >/dev/null 2>&1 &
  children+=($!)
  wait_for_server || return 1
  pactl load-module module-null-sink sink_name=vsink rate=16000 channels=1 >/dev/null &&
    pactl load-module module-pipe-source source_name=fifosrc file="$MIC_FIFO" format=s16le rate=16000 \
      channels=1 >/dev/null
}

wait_for_server() {
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

stop_server() {
  [ -f "$PULSE_RUNTIME_PATH/pid" ] && kill "$(cat "$PULSE_RUNTIME_PATH/pid")" 2>/dev/null
  [ ${#children[@]} -gt 0 ] && kill "${children[@]}" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$runtime"
}
trap stop_server EXIT

case $SOUND_SERVER in
  pulseaudio) start_pulseaudio ;;
  pipewire) start_pipewire ;;
  *) echo "headless-session: no sound server '$SOUND_SERVER'" >&2; exit 2 ;;
esac || { echo "headless-session: $SOUND_SERVER did not start" >&2; exit 1; }
# The session manager learns of new nodes a moment after they are made.
for _ in $(seq 200); do pactl set-default-sink vsink >/dev/null 2>&1 && break; sleep 0.1; done
for _ in $(seq 200); do pactl set-default-source vsink.monitor >/dev/null 2>&1 && break; sleep 0.1; done

"$@"
rc=$?
exit $rc

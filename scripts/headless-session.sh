#!/usr/bin/env bash
# Runs a command with a sound server: a null sink, and a pipe source for exact
# microphone input. (Each test gets a display of its own from ctest.)
# The sink never rewinds: a sink that does re-renders what it mixed ahead
# when a stream starts, and its monitor, which has passed the first mix on
# already, drops the first milliseconds of the stream. Without rewinds the
# monitor hears exactly what the sink plays.
set -uo pipefail

export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
export MIC_FIFO=$XDG_RUNTIME_DIR/mic.fifo

pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit --log-level=error \
  -L module-native-protocol-unix \
  -L "module-null-sink sink_name=vsink rate=16000 channels=1 norewinds=1" \
  -L "module-pipe-source source_name=fifosrc file=$MIC_FIFO format=s16le rate=16000 channels=1" \
  2>/dev/null
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink vsink >/dev/null 2>&1
pactl set-default-source vsink.monitor >/dev/null 2>&1

"$@"
rc=$?

[ -f "$PULSE_RUNTIME_PATH/pid" ] && kill "$(cat "$PULSE_RUNTIME_PATH/pid")" 2>/dev/null
exit $rc

#!/bin/bash
# Runs a test program that needs what only PulseAudio has; where the
# session's sound server is PipeWire (as on GNOME, whose PipeWire excludes
# PulseAudio) it says why and exits 77, which ctest shows as not run.
set -u
program=$(basename "$1")
case $program in
  tst_audio_capture | tst_audio_capture_monitor | tst_audio_recordplayer)
    why="exact microphone input: PulseAudio's pipe source waits for its FIFO, where PipeWire's sends silence while it is empty" ;;
  tst_audio_inputs)
    why="PulseAudio's own names of its inputs" ;;
  tst_web_live_nomic | tst_web_samples_nomic)
    why="ALSA's bridge to PulseAudio, which reaches a server started after the program" ;;
  *)
    why="PulseAudio" ;;
esac
if pactl info 2>/dev/null | grep -q "on PipeWire"; then
  echo "$program: not run: it needs $why; the sound server is PipeWire"
  exit 77
fi
exec "$@"

#!/bin/bash
# Runs one test program on an X display of its own (with a system tray), so
# tests that move the pointer or hover cannot disturb each other when ctest
# runs them side by side. Xvfb picks a free display number itself.
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <"$fifo"
rm -f "$fifo"
if [ -z "${display:-}" ]; then
  echo "on-own-display: Xvfb did not start" >&2
  kill "$xvfb" 2>/dev/null
  exit 1
fi
export DISPLAY=:$display
trayer --edge top --align right >/dev/null 2>&1 &
tray=$!
"$@"
rc=$?
kill "$tray" "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
exit $rc

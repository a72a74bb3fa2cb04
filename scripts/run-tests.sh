#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless
# (each test on an Xvfb display of its own, PulseAudio with a null sink, or
# PipeWire where PulseAudio cannot be installed; the tests labelled
# "pipewire" start a PipeWire session of their own, and show as not run
# where PipeWire's packages could not be installed).
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" --tests
BUILD_DIR=$build "$root/scripts/build.sh"
export QTWEBENGINE_DISABLE_SANDBOX=1
if ! SOUND_SERVER=pulseaudio "$root/scripts/headless-session.sh" --check 2>/dev/null; then
  echo "run-tests: PulseAudio is not installed: the tests' sound sessions run on PipeWire, and the" \
       "tests that need what only PulseAudio has show as not run" >&2
fi
if ! SOUND_SERVER=pipewire "$root/scripts/headless-session.sh" --check; then
  echo "run-tests: so the tests labelled \"pipewire\" show as not run" >&2
fi
rc=0
"$root/scripts/headless-session.sh" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" "$@" || rc=$?
# ctest shows no output of a test that did not run; its reason is in the log.
awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 }
     /: not run: |session cannot start: / {
       if (!shown++) print "Why tests did not run:"
       print "  " test ": " (index($0, test ": ") == 1 ? substr($0, length(test) + 3) : $0) }' \
  "$build/Testing/Temporary/LastTest.log" 2>/dev/null
exit $rc

#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless
# (each test on an Xvfb display of its own, PulseAudio with a null sink; the
# tests labelled "pipewire" start a PipeWire session of their own, and show
# as not run where PipeWire's packages could not be installed).
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" --tests
BUILD_DIR=$build "$root/scripts/build.sh"
export QTWEBENGINE_DISABLE_SANDBOX=1
if ! SOUND_SERVER=pipewire "$root/scripts/headless-session.sh" --check; then
  echo "run-tests: so the tests labelled \"pipewire\" show as not run" >&2
fi
"$root/scripts/headless-session.sh" \
  ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" "$@"

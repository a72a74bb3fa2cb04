#!/bin/sh
# Runs a test inside the private D-Bus session that dbus-run-session made, with
# an unlocked keyring answering as the desktop's secret service.
set -e
eval "$(printf 'test-keyring' | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
exec "$@"

#!/bin/sh
# Runs a test inside the private D-Bus session that dbus-run-session made, with
# an unlocked keyring answering as the desktop's secret service. The keyring
# lives in a folder of its own, never among the user's keyrings.
set -e
keyrings=$(mktemp -d)
trap 'rm -rf "$keyrings"' EXIT
eval "$(printf 'test-keyring' | XDG_DATA_HOME=$keyrings gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
"$@"

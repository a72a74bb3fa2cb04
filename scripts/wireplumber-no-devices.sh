#!/bin/sh
# Writes into a WirePlumber's configuration folder (the XDG_CONFIG_HOME it
# runs with, given as the argument) what keeps it from taking the machine's
# sound cards, cameras and Bluetooth devices: WirePlumber's stock set-up
# takes every one it finds, and on a desktop they are the desktop's (two
# sound servers on Bluetooth audio fight over it).
set -e
config=$1/wireplumber
mkdir -p "$config/main.lua.d" "$config/bluetooth.lua.d"
printf 'alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n' \
  >"$config/main.lua.d/51-no-devices.lua"
echo 'bluez_monitor.enabled = false' >"$config/bluetooth.lua.d/51-no-devices.lua"

#!/usr/bin/env bash
# Installs the Debian packages the program, its stand-in and its tests need,
# when any is missing. Debian 12, as root (or through sudo).
# --tests also installs PipeWire, the sound server of Debian's desktop, for
# the tests that play to it; see below.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config qtbase5-dev libqt5websockets5-dev
  qtmultimedia5-dev libqt5multimedia5-plugins qtwebengine5-dev libqt5webchannel5-dev
  libqt5svg5-dev qttools5-dev qttools5-dev-tools libqcustomplot-dev libqt5sql5-sqlite
  libcpp-httplib-dev qtkeychain-qt5-dev zlib1g-dev libpulse-dev libzip-dev libcurl4-openssl-dev
  # Qt's window-system queue (<qpa/qwindowsysteminterface.h>): the tests' and benchmarks'
  # input probe sends clicks and keys the way the display server's come, so that they wait
  # in the queue while a request holds the window, as a user's would
  qtbase5-private-dev
  # run: Qt's own Chinese texts, opening files and web pages with the desktop's programs,
  # the certificates an https server is checked against
  qttranslations5-l10n xdg-utils ca-certificates
  # run and test headless: display, tray, sound, a CJK font, keyring
  xvfb xauth trayer pulseaudio pulseaudio-utils gstreamer1.0-plugins-good
  fonts-wqy-microhei dbus gnome-keyring
  # the upload benchmark's baseline
  curl
  # reading exported Word documents in the tests, as a Word user would
  python3-docx libreoffice-writer-nogui
  # the editor pages' scripts come from npm (locked versions)
  nodejs
)
# A Node.js from elsewhere brings its own npm, which Debian's would conflict with.
command -v npm >/dev/null || packages+=(npm)

# The tests also play to PipeWire with WirePlumber and its PulseAudio server,
# started by scripts/headless-session.sh. Debian enables their user services
# for every user on install, and pipewire-pulse would then take the
# PulseAudio socket at the next login: the enabling of those this script
# installs is undone, so that a desktop keeps the sound server it ran.
sound_servers=(pipewire pipewire-pulse wireplumber)
[ "${1:-}" = "--tests" ] && packages+=("${sound_servers[@]}")

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

for p in "${missing[@]}"; do
  [[ " ${sound_servers[*]} " == *" $p "* ]] || continue
  for unit in $(dpkg-query -L "$p" | grep '^/usr/lib/systemd/user/.*\.\(service\|socket\)$' | grep -v '@'); do
    $SUDO systemctl --global --quiet disable "$(basename "$unit")"
  done
done

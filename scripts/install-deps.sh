#!/usr/bin/env bash
# Installs the Debian packages the program, its stand-in and its tests need,
# when any is missing. Debian 12, as root (or through sudo).
# --tests also installs PipeWire, the sound server of Debian's desktop, for
# the tests that play to it; see below.
#
# It leaves a desktop as it was: it removes no package, and the services
# that the packages it brings in enable on install (Debian enables a sound
# server, a keyring and agents for every user's session, and boot scripts)
# are turned off again, also after a run that stopped part-way and on a
# system without systemd.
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
# started by scripts/headless-session.sh. Where installing them would remove
# a package (WirePlumber replaces the older pipewire-media-session), they
# are left out, and the tests labelled "pipewire" show as not run.
sound_servers=(pipewire pipewire-pulse wireplumber)
with_tests=false
[ "${1:-}" = "--tests" ] && with_tests=true

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
# The packages installed before this set-up began to install, kept until the
# services of those it brought in are off.
state=/var/lib/varnexa-setup/installed-before

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

installed_packages() {
  dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\n' | awk -F'\t' '$1 ~ /^ii/ { print $2 }' | LC_ALL=C sort -u
}

# What installing the packages would remove.
removals() {
  apt-get install -s --no-install-recommends "$@" | awk '$1 == "Remv" { print $2 }' | tr '\n' ' '
}

# Turns off what the packages installed since $state enabled: systemd's
# units, for every user's session and the system's, by their links (as
# systemctl disable does, which a system without systemd lacks), and boot
# scripts.
leave_services_off() {
  local package file
  for package in $(LC_ALL=C comm -13 "$state" <(installed_packages)); do
    for file in $(services_of "$package"); do
      case $file in
        /etc/init.d/*) $SUDO update-rc.d "$(basename "$file")" disable >/dev/null 2>&1 || true ;;
        */user/*) disable_unit user "$(basename "$file")" ;;
        *) disable_unit system "$(basename "$file")" ;;
      esac
    done
  done
  # Packages still half installed are set up, and enable theirs, later.
  if [ -z "$(dpkg --audit)" ]; then
    $SUDO rm -rf "$(dirname "$state")"
  fi
}

services_of() {
  dpkg-query -L "$1" | grep -E '^((/usr)?/lib/systemd/(system|user)/[^/]+\.(service|socket|timer|path)|/etc/init\.d/[^/]+)$' || true
}

disable_unit() {
  [ -d "/etc/systemd/$1" ] && $SUDO find "/etc/systemd/$1" -type l -lname "*/$2" -delete
  return 0
}

if [ -f "$state" ]; then
  echo "Finishing the install that an earlier run began, and turning its services off"
  $SUDO dpkg --configure -a
  leave_services_off
fi

wanted=("${packages[@]}")
$with_tests && wanted+=("${sound_servers[@]}")
missing=()
for p in "${wanted[@]}"; do
  installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

$SUDO apt-get update -qq
gone=$(removals "${missing[@]}")
if [ -n "$gone" ] && $with_tests; then
  without_sound=()
  for p in "${missing[@]}"; do
    [[ " ${sound_servers[*]} " == *" $p "* ]] || without_sound+=("$p")
  done
  if [ -z "$(removals "${without_sound[@]}")" ]; then
    echo "Not installing PipeWire's packages: that would remove ${gone% }." \
         "The tests labelled \"pipewire\" will show as not run." >&2
    missing=("${without_sound[@]}")
    gone=""
  fi
fi
if [ -n "$gone" ]; then
  echo "Installing ${missing[*]} would remove ${gone% }; this set-up removes no package." >&2
  exit 1
fi
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
# An older snapshot, from a run that stopped, holds fewer packages: kept.
if [ ! -f "$state" ]; then
  $SUDO mkdir -p "$(dirname "$state")"
  installed_packages | $SUDO tee "$state" >/dev/null
fi
trap leave_services_off EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

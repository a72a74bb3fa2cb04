#!/usr/bin/env bash
# Installs the Debian packages that the program, its build and its stand-in
# need, when any is missing; with --tests also what only the tests need.
# Debian 12, as root or through sudo, on a fresh machine or a desktop.
#
# It leaves a desktop as it was:
# - it removes no package. Where a desktop already has a package that serves
#   the same need as one on the list (LibreOffice Writer for its -nogui
#   build, libcurl's GnuTLS development files for its OpenSSL ones), that
#   one is used; a sound server is installed only where it removes nothing.
# - the services that the packages it installs enable on install (a sound
#   server, a keyring and agents for every user's session, boot scripts) are
#   turned off again: theirs, and no other package's, also when a run stopped
#   part-way and the next run finishes the job.
set -euo pipefail

# An entry "a | b" is one need that either package meets: one already
# installed is used, else the first that installs without removing anything.
packages=(
  # build
  cmake ninja-build g++ pkg-config qtbase5-dev libqt5websockets5-dev
  qtmultimedia5-dev libqt5multimedia5-plugins qtwebengine5-dev libqt5webchannel5-dev
  libqt5svg5-dev qttools5-dev qttools5-dev-tools libqcustomplot-dev libqt5sql5-sqlite
  libcpp-httplib-dev qtkeychain-qt5-dev zlib1g-dev libpulse-dev libzip-dev
  "libcurl4-openssl-dev | libcurl4-gnutls-dev"
  # Qt's window-system queue (<qpa/qwindowsysteminterface.h>): the tests' and benchmarks'
  # input probe sends clicks and keys the way the display server's come, so that they wait
  # in the queue while a request holds the window, as a user's would
  qtbase5-private-dev
  # run: Qt's own Chinese texts, playing recordings, opening files and web pages with the
  # desktop's programs, the certificates an https server is checked against, a CJK font,
  # and a display for a machine without one
  qttranslations5-l10n gstreamer1.0-plugins-good xdg-utils ca-certificates fonts-wqy-microhei
  xvfb
  # the editor pages' scripts come from npm (locked versions)
  nodejs
)
# A Node.js from elsewhere brings its own npm, which Debian's would conflict with.
command -v npm >/dev/null || packages+=(npm)

test_packages=(
  # each test's display with a tray; the sound server's clients (pactl, parec); private
  # session buses (dbus-run-session, dbus-send) and a keyring on them
  trayer pulseaudio-utils dbus-daemon dbus-bin gnome-keyring
  # reading exported Word documents, as a Word user would
  python3-docx "libreoffice-writer-nogui | libreoffice-writer"
  # the upload benchmark's baseline
  curl
)
# The tests' sound sessions (scripts/headless-session.sh) run on PulseAudio
# and again on PipeWire with WirePlumber and its PulseAudio server, the sound
# server of Debian's desktop. Each is installed only where it removes
# nothing: GNOME's PipeWire excludes PulseAudio, and WirePlumber replaces
# the older pipewire-media-session. Where PulseAudio is missing the sessions
# run on PipeWire; where PipeWire is, the tests labelled "pipewire" show as
# not run.
sound_servers=("pulseaudio" "pipewire pipewire-pulse wireplumber")

with_tests=false
[ "${1:-}" = "--tests" ] && with_tests=true
$with_tests && packages+=("${test_packages[@]}")

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
# What a run installs, kept while it runs and until the services of what it
# installed are off; read and written as root, whatever the user's umask.
state_dir=/var/lib/varnexa-setup
record=$state_dir/installing

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

# What installing the packages would remove, and what it would newly
# install (upgrades of installed packages are theirs already).
simulate() {
  apt-get install -s --no-install-recommends "$@" 2>/dev/null
}
removals() {
  simulate "$@" | awk '$1 == "Remv" { print $2 }' | tr '\n' ' '
}
new_packages() {
  simulate "$@" | awk '$1 == "Inst" && $3 !~ /^\[/ { print $2 }'
}

# The package to install for an entry "a | b" that none of its packages
# meets yet: the first that installs without removing anything (else the
# first, whose removals are then reported).
choose() {
  local alternatives p
  read -r -a alternatives <<<"${1//|/ }"
  for p in "${alternatives[@]}"; do
    [ -z "$(removals "$p")" ] && { echo "$p"; return 0; }
  done
  echo "${alternatives[0]}"
}

services_of() {
  dpkg-query -L "$1" 2>/dev/null |
    grep -E '^((/usr)?/lib/systemd/(system|user)/[^/]+\.(service|socket|timer|path)|/etc/init\.d/[^/]+)$' || true
}

# systemd's units are turned off for every user's session and for the system
# by their links, as systemctl disable does (a system without systemd has
# no systemctl); boot scripts through update-rc.d.
disable_unit() {
  [ -d "/etc/systemd/$1" ] && $SUDO find "/etc/systemd/$1" -type l -lname "*/$2" -delete
  return 0
}
turn_off_services() {
  local package file
  for package in "$@"; do
    for file in $(services_of "$package"); do
      case $file in
        /etc/init.d/*) $SUDO update-rc.d "$(basename "$file")" disable >/dev/null 2>&1 || true ;;
        */user/*) disable_unit user "$(basename "$file")" ;;
        *) disable_unit system "$(basename "$file")" ;;
      esac
    done
  done
}

# The record: a first line "token T", the mark on the run's apt command
# line, then the packages the run set out to install.
recorded_packages() { $SUDO cat "$record" 2>/dev/null | tail -n +2; }
recorded_token() { $SUDO cat "$record" 2>/dev/null | awk 'NR == 1 { print $2 }'; }

# The recorded packages that an apt run after the recorded one installed:
# the user's (apt's history lists what each run sets out to install).
installed_by_user_since() {
  local token=$1
  $SUDO cat /var/log/apt/history.log 2>/dev/null |
    awk -v token="$token" '
      /^Commandline:/ { ours = index($0, token) > 0; if (ours) after = 1; else if (after) later = 1; next }
      /^Start-Date:/ { later = 0; next }
      later && /^(Install|Reinstall):/ {
        sub(/^[A-Za-z]+: /, "")
        n = split($0, parts, /\), /)
        for (i = 1; i <= n; i++) { split(parts[i], name, /:| /); print name[1] }
      }'
}

# Turns off the services of what the recorded run installed, and keeps the
# record only for its packages that dpkg has yet to set up (they enable
# theirs when set up, by this set-up or by hand).
finish_record() {
  local token ours p pending=()
  [ -n "$($SUDO cat "$record" 2>/dev/null)" ] || { $SUDO rm -f "$record"; return 0; }
  token=$(recorded_token)
  ours=$(comm -23 <(recorded_packages | LC_ALL=C sort -u) <(installed_by_user_since "$token" | LC_ALL=C sort -u))
  # shellcheck disable=SC2086
  turn_off_services $ours
  for p in $ours; do
    if dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q -E ' (unpacked|half-configured|triggers-awaited|triggers-pending|half-installed)$'; then
      pending+=("$p")
    fi
  done
  if [ ${#pending[@]} -eq 0 ]; then
    $SUDO rm -f "$record"
    $SUDO rmdir "$state_dir" 2>/dev/null || true
  else
    printf 'token %s\n%s\n' "$token" "${pending[@]}" | $SUDO tee "$record" >/dev/null
  fi
}

# Drops the sound server groups whose install, beside the rest, would
# remove a package, and says so.
leave_out_conflicting_servers() {
  local group gone kept=()
  for group in "${missing_servers[@]}"; do
    # shellcheck disable=SC2086
    gone=$(removals "${missing[@]}" $group)
    if [ -z "$gone" ]; then
      kept+=("$group")
    else
      echo "Not installing ${group// /, }: that would remove ${gone% }." >&2
    fi
  done
  missing_servers=("${kept[@]}")
}

# The folder is there only while a record is (sudo is asked only then).
if [ -d "$state_dir" ]; then
  # An earlier version kept a list of everything installed before it; what
  # was installed since is no longer taken for its own.
  $SUDO rm -f "$state_dir/installed-before"
  if $SUDO test -e "$record"; then
    echo "Finishing the install that an earlier run began, and turning its services off"
    $SUDO dpkg --configure -a || true
    finish_record
  fi
  $SUDO rmdir "$state_dir" 2>/dev/null || true
fi

wanted=()
for entry in "${packages[@]}"; do
  met=false
  read -r -a alternatives <<<"${entry//|/ }"
  for p in "${alternatives[@]}"; do installed "$p" && met=true; done
  $met || wanted+=("$entry")
done
missing_servers=()
if $with_tests; then
  for group in "${sound_servers[@]}"; do
    for p in $group; do installed "$p" || { missing_servers+=("$group"); break; }; done
  done
fi
missing=()
# Where only a sound server is missing that cannot be installed (GNOME's
# PipeWire excludes PulseAudio), the package lists at hand say so: no
# update, and no sudo, on every run.
[ ${#wanted[@]} -eq 0 ] && leave_out_conflicting_servers
[ ${#wanted[@]} -eq 0 ] && [ ${#missing_servers[@]} -eq 0 ] && exit 0

$SUDO apt-get update -qq
for entry in "${wanted[@]}"; do missing+=("$(choose "$entry")"); done
gone=$(removals "${missing[@]}")
if [ -n "$gone" ]; then
  echo "Installing ${missing[*]} would remove ${gone% }; this set-up removes no package." >&2
  exit 1
fi
leave_out_conflicting_servers
for group in "${missing_servers[@]}"; do
  # shellcheck disable=SC2206
  missing+=($group)
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
token=varnexa-setup-$(date +%s)-$$
$SUDO install -d -m 755 "$state_dir"
{ echo "token $token"; new_packages "${missing[@]}"; } | $SUDO tee "$record" >/dev/null
$SUDO chmod 644 "$record"
trap finish_record EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# The option marks this run in apt's history, where a later run finds which
# of its packages the user installed since.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
  -o "Varnexa::Setup=$token" "${missing[@]}"

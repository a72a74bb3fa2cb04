#!/usr/bin/env bash
# Installs the Debian packages that the program, its build and its stand-in
# need, when any is missing; with --tests also what only the tests need.
# Debian 12, as root or through sudo, on a fresh machine or a desktop.
#
# It leaves a desktop as it was:
# - it installs only what is missing, so apt's marks of what is there stay,
#   and it removes no package. Where a desktop already has a package that
#   serves the same need as one on the list (LibreOffice Writer for its
#   -nogui build, libcurl's GnuTLS development files for its OpenSSL ones),
#   that one is used; a sound server is installed only where it removes
#   nothing.
# - the services of the packages it installs itself (the systemd units and
#   boot scripts that a sound server, a keyring and agents enable on
#   install) are turned off again, and no other package's, also when a run
#   stopped part-way and the next run finishes the job. Which packages a run
#   installed, dpkg tells it as it installs them, whatever else installs
#   packages meanwhile or later.
# - one run at a time: a second waits for the first, then sees what is
#   still missing.
# It asks for sudo only where there is something to do, and then once.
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
# The user's PATH decides (sudo's has none of the user's folders): the
# answer goes through sudo as an argument.
have_npm=false
with_tests=false
for arg; do
  case $arg in
    --tests) with_tests=true ;;
    --have-npm) have_npm=true ;;
  esac
done
command -v npm >/dev/null && have_npm=true
$have_npm || packages+=(npm)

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

$with_tests && packages+=("${test_packages[@]}")

state_dir=/var/lib/varnexa-setup
# The packages that runs of this set-up installed and dpkg has yet to set up
# (they enable their services when set up, by a later run or by hand).
record=$state_dir/installed
# What dpkg does in the run under way, as it tells it.
dpkg_log=$state_dir/dpkg-status
# An earlier version's account, which could not tell its packages from the
# user's: it goes, and their services stay as they are.
old_record=$state_dir/installing
# The lock lies in a folder that only root may enter: flock gives a shared
# lock on a file opened only for reading, so a lock that other users could
# open, any of them could hold for ever, and every run would wait on it.
lock_dir=/run/varnexa-setup
lock=$lock_dir/lock
# An earlier version's lock, which every user could open.
old_lock=/run/varnexa-setup.lock

# Installed and set up, whatever apt's wish for it (a held package too).
installed() {
  dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -q -x -E 'installed|triggers-(awaited|pending)'
}

# Fills wanted with the entries that no installed package meets, and servers
# with the missing packages of each sound server group that lacks any.
find_missing() {
  local entry group p met absent
  wanted=()
  servers=()
  for entry in "${packages[@]}"; do
    met=false
    for p in ${entry//|/ }; do installed "$p" && met=true; done
    $met || wanted+=("$entry")
  done
  $with_tests || return 0
  for group in "${sound_servers[@]}"; do
    absent=""
    for p in $group; do installed "$p" || absent+="$p "; done
    [ -z "$absent" ] || servers+=("${absent% }")
  done
}

# apt's plan for installing the packages, in $plan; fails where apt has none.
plan_install() {
  plan=$(apt-get install -s --no-install-recommends "$@" 2>&1)
}
removals() {
  awk '$1 == "Remv" { printf "%s%s", sep, $2; sep = " " }' <<<"$plan"
}
# Says why apt cannot install the packages, in apt's own words, and stops.
cannot_install() {
  echo "install-deps: apt cannot install $*:" >&2
  grep -v -E '^(Reading|Building) ' <<<"$plan" | sed 's/^/  /' >&2
  exit 1
}

# Fills kept_servers with the missing sound server groups (servers) that
# install beside the chosen packages and the groups kept before them without
# removing anything, and left_out with those it leaves out and why; each
# call judges every missing group afresh, so that what the last call leaves
# out is all that is left out. With the lists at hand ("--lists-at-hand") it
# fails where apt cannot plan a group, as the lists may be missing or stale;
# with fresh lists such a group is left out, with apt's words.
leave_out_conflicting_servers() {
  local group kept=()
  left_out=""
  for group in "${servers[@]}"; do
    # shellcheck disable=SC2068,SC2086
    if ! plan_install "${chosen[@]}" ${kept[@]} $group; then
      [ "${1:-}" = --lists-at-hand ] && return 1
      left_out+="Not installing ${group// /, }: apt cannot install it:"$'\n'
      left_out+=$(grep -v -E '^(Reading|Building) ' <<<"$plan" | sed 's/^/  /')$'\n'
    elif [ -n "$(removals)" ]; then
      left_out+="Not installing ${group// /, }: that would remove $(removals)."$'\n'
    else
      kept+=("$group")
    fi
  done
  kept_servers=("${kept[@]}")
}

# Whether root has anything to do: an earlier run to finish, or a package
# to install. Where only a sound server is missing that cannot be installed
# (GNOME's PipeWire excludes PulseAudio), the package lists at hand say so.
needs_root() {
  [ -e "$record" ] || [ -e "$dpkg_log" ] || [ -e "$old_record" ] && return 0
  find_missing
  [ ${#wanted[@]} -eq 0 ] || return 0
  chosen=()
  leave_out_conflicting_servers --lists-at-hand || return 0
  [ ${#kept_servers[@]} -eq 0 ] || return 0
  printf '%s' "$left_out" >&2
  return 1
}

# --- What follows runs as root. ---

# One run at a time: what the first installs, the second then finds there.
# Commands that may start a daemon run without the lock's descriptor, so
# that no daemon holds the lock after the run.
take_lock() {
  rm -f "$old_lock"
  install -d -o root -g root -m 700 "$lock_dir"
  exec 9>>"$lock"
  flock -n 9 && return 0
  echo "Waiting for another run of the set-up to finish"
  flock 9
}

services_of() {
  dpkg-query -L "$1" 2>/dev/null |
    grep -E '^((/usr)?/lib/systemd/(system|user)/[^/]+\.(service|socket|timer|path)|/etc/init\.d/[^/]+)$' || true
}

# systemd's units are turned off for every user's session and for the system
# by removing their links, as systemctl disable does (a system without
# systemd has no systemctl); boot scripts through update-rc.d.
disable_unit() {
  [ -d "/etc/systemd/$1" ] && find "/etc/systemd/$1" -type l -lname "*/$2" -delete
  return 0
}
turn_off_services() {
  local file
  for file in $(services_of "$1"); do
    case $file in
      /etc/init.d/*)
        update-rc.d "$(basename "$file")" disable >/dev/null ||
          echo "install-deps: could not turn off the boot script $file" >&2 ;;
      */user/*) disable_unit user "$(basename "$file")" ;;
      *) disable_unit system "$(basename "$file")" ;;
    esac
  done
}

# The packages that dpkg says the last run unpacked where there was none
# ("processing: install", then "unpacked"; a package it upgraded or set up
# was there before it, and one it began to install but never unpacked, a
# killed run's, may be the user's by now).
unpacked_by_last_run() {
  awk '$1 == "processing:" && $2 == "install:" { new[$3] = 1 }
       $1 == "status:" && ($3 == "half-installed" || $3 == "unpacked") {
         name = substr($2, 1, length($2) - 1)
         if (name in new) print name
       }' "$dpkg_log" 2>/dev/null
}

# The packages that runs of this set-up installed, recorded or the last
# run's, have their services turned off; those that dpkg has yet to set up
# stay in the record.
finish_record() {
  local p pending=()
  for p in $({ cat "$record" 2>/dev/null; unpacked_by_last_run; } | LC_ALL=C sort -u); do
    case $(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null) in
      installed | triggers-awaited | triggers-pending) turn_off_services "$p" ;;
      half-configured) turn_off_services "$p"; pending+=("$p") ;;
      unpacked | half-installed) pending+=("$p") ;;
    esac
  done
  if [ ${#pending[@]} -eq 0 ]; then
    rm -f "$record" "$dpkg_log"
    rmdir "$state_dir" 2>/dev/null || true
  else
    printf '%s\n' "${pending[@]}" >"$record.new"
    mv "$record.new" "$record"
    rm -f "$dpkg_log"
  fi
}

# While dpkg cannot set up what an earlier run unpacked (its lock may still
# be held by that run's apt, which goes on when only the script was
# killed), the account stays as it is, and this run's end finishes it.
finish_earlier_run() {
  rm -f "$old_record" "$state_dir/installed-before"
  [ -e "$record" ] || [ -e "$dpkg_log" ] || { rmdir "$state_dir" 2>/dev/null || true; return 0; }
  echo "Finishing the install that an earlier run began, and turning its services off"
  if dpkg --configure -a 9>&-; then
    finish_record
  else
    echo "install-deps: dpkg could not set up every package (its message above); what an earlier run installed keeps its services until it can" >&2
  fi
}

update_lists() {
  apt-get update -qq 9>&- || { echo "install-deps: updating the package lists failed (apt's message above)" >&2; exit 1; }
}

# Fills chosen with a package for each wanted entry: for "a | b", the first
# that installs without removing anything (else the first, whose removals
# are then reported).
choose_packages() {
  local entry p pick
  chosen=()
  [ ${#wanted[@]} -gt 0 ] || return 0
  for entry in "${wanted[@]}"; do
    pick=${entry%% *}
    if [[ $entry == *"|"* ]]; then
      for p in ${entry//|/ }; do
        plan_install "$p" && [ -z "$(removals)" ] && { pick=$p; break; }
      done
    fi
    chosen+=("$pick")
  done
  plan_install "${chosen[@]}" || cannot_install "${chosen[@]}"
  if [ -n "$(removals)" ]; then
    echo "install-deps: installing ${chosen[*]} would remove $(removals); this set-up removes no package." >&2
    exit 1
  fi
}

install_packages() {
  echo "Installing: $*"
  install -d -m 755 "$state_dir"
  : >>"$dpkg_log"
  trap finish_record EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
  # dpkg's status lines name each package it installs ("processing:
  # install: p" for one that was not there): the run's own, whoever else
  # installs packages meanwhile or later; a logger that cannot write still
  # reads them, as dpkg stops when its logger does. A package that comes
  # back with its configuration edited keeps it, unasked. The last guard:
  # no removal.
  apt-get install -y -qq --no-install-recommends --no-remove -o DPkg::Lock::Timeout=300 \
    -o "Dpkg::Options::=--status-logger=cat >>$dpkg_log || cat >/dev/null" \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "$@" 9>&- ||
    { echo "install-deps: installing failed (apt's message above)" >&2; exit 1; }
}

as_root() {
  # sudo drops the variable from the caller's environment.
  export DEBIAN_FRONTEND=noninteractive
  umask 022
  take_lock
  finish_earlier_run
  find_missing
  [ ${#wanted[@]} -gt 0 ] || [ ${#servers[@]} -gt 0 ] || return 0
  chosen=()
  if [ ${#wanted[@]} -eq 0 ] && leave_out_conflicting_servers --lists-at-hand && [ ${#kept_servers[@]} -eq 0 ]; then
    printf '%s' "$left_out" >&2
    return 0
  fi
  # Lists that are missing or stale would fail the plan or the download.
  update_lists
  choose_packages
  leave_out_conflicting_servers
  printf '%s' "$left_out" >&2
  # shellcheck disable=SC2206
  local all=("${chosen[@]}" ${kept_servers[@]})
  [ ${#all[@]} -gt 0 ] || return 0
  plan_install "${all[@]}" || cannot_install "${all[@]}"
  [ -z "$(removals)" ] || { echo "install-deps: installing ${all[*]} would remove $(removals)." >&2; exit 1; }
  install_packages "${all[@]}"
}

needs_root || exit 0
if [ "$(id -u)" -ne 0 ]; then
  $have_npm && set -- "$@" --have-npm
  exec sudo "$BASH" "$(readlink -f "$0")" "$@"
fi
as_root

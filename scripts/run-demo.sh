#!/usr/bin/env bash
# Installs what is missing, builds, starts the local stand-in server and
# recognition engine on loopback, and starts the program against them in a
# working folder of its own (run/demo). Needs a display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
BUILD_DIR=$build "$root/scripts/build.sh"

if [ -z "${DISPLAY:-}" ]; then
  echo "No display. Start one first, e.g.:  Xvfb :99 -screen 0 1920x1080x24 &  export DISPLAY=:99" >&2
  exit 1
fi

work=$root/run/demo
mkdir -p "$work"
cd "$work"
port=${STANDIN_PORT:-18080}
umask 077
if [ ! -s demo-password.txt ]; then
  pw=$(head -c 512 /dev/urandom | LC_ALL=C tr -dc 'A-Za-z0-9')
  printf '%s' "${pw:0:12}" >demo-password.txt
fi
password=$(cat demo-password.txt)
printf '[config]\nservice_url=http://127.0.0.1:%s/\n' "$port" >appconfig.ini

# --seed-demo fills the demo account's empty lists with records in every
# state, models and participants; records already there are left alone.
# The program reaches the engine on port 8101 of the address the login names:
# the stand-in must have that port, or the demo would run without recognition.
"$build/standin/varnexa-standin" --port "$port" --engine-port 8101 --data "$work/standin-data" \
  --demo-user demouser --demo-password "$password" --seed-demo >standin.log 2>&1 &
standin=$!
trap 'kill $standin 2>/dev/null' EXIT
for _ in $(seq 100); do
  grep -q '^ready' standin.log 2>/dev/null && break
  kill -0 "$standin" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q '^ready' standin.log 2>/dev/null; then
  echo "The stand-in server did not start (is port $port or the engine's port 8101 taken by another program?):" >&2
  sed 's/^/  /' standin.log >&2
  exit 1
fi

echo "Stand-in server on http://127.0.0.1:$port/ (working folder: $work)"
echo "Log in with user: demouser   password: $password"
"$build/src/varnexa"

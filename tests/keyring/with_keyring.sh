#!/usr/bin/env bash
# Runs a command inside a private D-Bus session with its own unlocked gnome-keyring, so
# tests talk to a real Secret Service and never to the user's keyring.
#
#   tests/keyring/with_keyring.sh build/tests/tests_keyring
set -euo pipefail

if [ -z "${VELMORA_KEYRING_SESSION:-}" ]; then
  export VELMORA_KEYRING_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

home="$(mktemp -d)"
export HOME="$home" XDG_DATA_HOME="$home/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The login keyring is created and unlocked with this password on the first start.
printf 'velmora-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true; wait "$daemon" 2>/dev/null || true; rm -rf "$home"' EXIT

for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
      string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
    break
  fi
  sleep 0.1
done

"$@"

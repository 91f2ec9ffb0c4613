#!/usr/bin/env bash
# Runs a command inside a private desktop session (started by the caller
# under xvfb-run and dbus-run-session): its own HOME and XDG folders, an
# unlocked keyring for the secret store, and GSettings in a key file so the
# machine's real proxy settings are never touched.
set -euo pipefail
session=$(mktemp -d /tmp/orvane-session.XXXXXX)
trap 'rm -rf "$session"' EXIT
export HOME="$session/home" XDG_CONFIG_HOME="$session/config" XDG_DATA_HOME="$session/data"
export XDG_CACHE_HOME="$session/cache" XDG_RUNTIME_DIR="$session/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export GSETTINGS_BACKEND=keyfile
export NO_AT_BRIDGE=1
if command -v gnome-keyring-daemon >/dev/null; then
  eval "$(printf %s pass | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  export GNOME_KEYRING_CONTROL
fi
"$@"

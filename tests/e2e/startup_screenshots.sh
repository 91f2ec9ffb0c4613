#!/usr/bin/env bash
# Screenshots of the start-up screens, taken from the built bundle with the
# demo settings (panel address http://127.0.0.1:18080):
#   loading.png      the panel address accepts connections but never answers
#   error-light.png  nothing listens there; light theme
#   error-dark.png   the same in the dark theme
# Run it inside a private session, e.g.
#   xvfb-run -a -s '-screen 0 1280x800x24' dbus-run-session -- \
#     scripts/lib/session.sh tests/e2e/startup_screenshots.sh build/bundle /tmp/shots
set -euo pipefail
bundle=$(cd "${1:?usage: $0 BUNDLE_DIR [OUT_DIR]}" && pwd)
out=${2:-/tmp/shots}
mkdir -p "$out"
prefs_dir="$XDG_DATA_HOME/app.pemtra.app.qiv"
mkdir -p "$prefs_dir"

# The app's window: the one viewable top-level window of the process.
window_of() {
  local pid=$1 id
  for id in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $pid\$" &&
       xwininfo -id "$id" | grep -q IsViewable; then
      echo "$id"
      return
    fi
  done
}

# shoot NAME THEME SETTLE_SECONDS
shoot() {
  printf '{"theme_mode":"%s"}\n' "$2" >"$prefs_dir/preferences.json"
  "$bundle/desktop_host" >"$out/$1.log" 2>&1 &
  local pid=$! id="" i
  for i in $(seq 1 100); do
    id=$(window_of "$pid")
    [ -n "$id" ] && break
    sleep 0.2
  done
  [ -n "$id" ] || { echo "no window for $1" >&2; kill "$pid"; return 1; }
  sleep "$3"
  import -window "$id" "$out/$1.png"
  kill -TERM "$pid"
  wait "$pid" || echo "$1: desktop_host exited with $?" >&2
}

# A listener that takes connections and never answers holds discovery.
python3 -c '
import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 18080)); s.listen(16)
held = []
while True:
    c, _ = s.accept(); held.append(c)
' &
silent=$!
sleep 0.5
shoot loading light 1.5
kill "$silent"; wait "$silent" 2>/dev/null || true

shoot error-light light 3
shoot error-dark dark 3
ls -l "$out"/*.png

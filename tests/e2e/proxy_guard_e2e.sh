#!/usr/bin/env bash
# End to end: a user with a proxy of their own (127.0.0.9:3128, some hosts
# exempt) signs in and switches the system proxy on, off and on
# (sign_in_e2e.py); then the app is killed with SIGKILL. The proxy guard must
# give the desktop exactly the user's settings back within 2 seconds, and no
# core may be left. Prints the time it took. The next start and quit must
# leave the user's settings as they are.
# Usage: proxy_guard_e2e.sh BUNDLE_DIR DEMO_PANEL_PROGRAM
# Runs inside the private session of the tests (scripts/test).
# Exits 77 (skipped) without a display or a session bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(cd "${1:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM}" && pwd)
panel_program=${2:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM}
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
require_session

# Every key of the desktop's proxy settings, children included.
desktop_proxy() {
  gsettings list-recursively org.gnome.system.proxy | sort
}

# Processes running the bundle's guard.
guard_pids() {
  pids_running "$bundle/proxy_guard"
}

new_profile
trap stop_all EXIT
gsettings set org.gnome.system.proxy.http host '127.0.0.9'
gsettings set org.gnome.system.proxy.http port 3128
gsettings set org.gnome.system.proxy.https host '127.0.0.9'
gsettings set org.gnome.system.proxy.https port 3128
gsettings set org.gnome.system.proxy ignore-hosts "['localhost', '127.0.0.0/8', '::1', 'corp.example']"
gsettings set org.gnome.system.proxy mode 'manual'
users=$(desktop_proxy)

start_panel "$panel_program"
start_app "$bundle"
if ! GTK_MODULES=gail:atk-bridge /usr/bin/python3 "$here/sign_in_e2e.py" \
     --app-pid "$app_pid" --bundle "$bundle" --support-dir "$support_dir"; then
  show_logs
  exit 1
fi
if [ -z "$(guard_pids)" ]; then
  echo "no proxy guard runs while the desktop points at the app" >&2
  show_logs
  exit 1
fi

started=$(date +%s%N)
kill -KILL "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
restored=""
while [ $(( ($(date +%s%N) - started) / 1000000 )) -lt 2000 ]; do
  if [ "$(desktop_proxy)" = "$users" ]; then
    restored=$(( ($(date +%s%N) - started) / 1000000 ))
    break
  fi
  sleep 0.02
done
if [ -z "$restored" ]; then
  echo "the user's proxy settings are not back 2 s after kill -9 of the app:" >&2
  diff <(echo "$users") <(desktop_proxy) >&2 || true
  exit 1
fi
echo "kill -9 of the app to the user's proxy settings restored: ${restored} ms"
sleep 0.5
if [ -n "$(core_pids)" ]; then
  echo "a core outlived the app: $(core_pids)" >&2
  exit 1
fi
if [ -n "$(guard_pids)" ]; then
  echo "the guard did not exit after restoring: $(guard_pids)" >&2
  exit 1
fi
echo "kill -9 of the app: the user's own proxy came back, no core and no guard left"

# A crashed core while the app runs (proxy_on_e2e.py); then kill -9 of the
# app and its guard together: nobody is left to restore, so the next start
# repairs the desktop.
start_app "$bundle"
if ! GTK_MODULES=gail:atk-bridge /usr/bin/python3 "$here/proxy_on_e2e.py" \
     --app-pid "$app_pid" --bundle "$bundle" --support-dir "$support_dir"; then
  show_logs
  exit 1
fi
guards=$(guard_pids)
if [ -z "$guards" ]; then
  echo "no proxy guard runs while the desktop points at the app" >&2
  exit 1
fi
# shellcheck disable=SC2086
kill -KILL $guards "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
sleep 0.5
if [ "$(desktop_proxy)" = "$users" ]; then
  echo "the user's settings came back with the app and its guard both killed" >&2
  exit 1
fi
echo "kill -9 of the app and the guard: the desktop still points at the dead app"

# The next start (signed in still: it connects) repairs it, and quitting
# leaves the user's settings alone.
start_app "$bundle"
repaired=""
for _ in $(seq 1 600); do
  if [ "$(desktop_proxy)" = "$users" ]; then
    repaired=1
    break
  fi
  sleep 0.1
done
if [ -z "$repaired" ]; then
  echo "the next start did not give the user's proxy settings back:" >&2
  diff <(echo "$users") <(desktop_proxy) >&2 || true
  show_logs
  exit 1
fi
echo "next start: the user's proxy settings are back"
for _ in $(seq 1 600); do
  [ -n "$(core_pids)" ] && break
  sleep 0.1
done
if ! stop_app; then
  show_logs
  exit 1
fi
if [ "$(desktop_proxy)" != "$users" ]; then
  echo "quitting changed the user's proxy settings" >&2
  exit 1
fi
echo "proxy_guard_e2e: every step passed"

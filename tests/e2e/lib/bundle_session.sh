# shellcheck shell=bash
# Runs the bundle against the demo panel for the end-to-end scripts (source
# it): a fresh profile, the panel on the address the demo settings name, the
# app with its accessibility bridge, and a clean-up that stops all of them.
# Expects the private session of scripts/lib/session.sh under xvfb-run and
# dbus-run-session.

readonly app_id=app.pemtra.app.qiv
readonly panel_port=18080
profile="" support_dir="" panel_pid="" app_pid="" exit_status=""
# The scripts import their helpers from the source tree: leave it clean.
export PYTHONDONTWRITEBYTECODE=1

# require_session: the e2e runs need the private session of scripts/test (an
# X display and a session bus): without one, exit 77 (skipped), or fail
# under CI=true.
require_session() {
  [ -n "${DISPLAY:-}" ] && [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] && return 0
  if [ "${CI:-}" = true ]; then
    echo "needs an X display and a D-Bus session (run it under scripts/test)" >&2
    exit 1
  fi
  echo "skipped: needs an X display and a D-Bus session (run it under scripts/test)"
  exit 77
}

# A sanitizer build: GTK's caches at exit are not leaks worth failing on.
case ":${ASAN_OPTIONS:-}:" in
  *:detect_leaks=*) ;;
  *) export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" ;;
esac

# Profile folders of this run only, so nothing another test left behind
# (preferences, the unpacked core, desktop proxy settings) changes its course.
new_profile() {
  profile=$(mktemp -d /tmp/e2e-profile.XXXXXX)
  export XDG_DATA_HOME="$profile/data" XDG_CONFIG_HOME="$profile/config"
  export XDG_CACHE_HOME="$profile/cache"
  mkdir -p "$XDG_DATA_HOME/$app_id" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
  support_dir="$XDG_DATA_HOME/$app_id"
}

port_accepts() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# set_theme MODE: the theme preference, kept beside whatever else the app
# stored in its preferences.
set_theme() {
  /usr/bin/python3 - "$support_dir/preferences.json" "$1" <<'PY'
import json, os, sys
path, mode = sys.argv[1], sys.argv[2]
prefs = {}
if os.path.exists(path):
    with open(path, encoding="utf-8") as f:
        prefs = json.load(f)
prefs["theme_mode"] = mode
with open(path, "w", encoding="utf-8") as f:
    json.dump(prefs, f, ensure_ascii=False)
PY
}

# start_panel PROGRAM [OPTION…]
start_panel() {
  if port_accepts "$panel_port"; then
    echo "port $panel_port is taken: the demo settings need it for the panel" >&2
    return 1
  fi
  "$1" --port "$panel_port" "${@:2}" >"$profile/panel.log" 2>&1 &
  panel_pid=$!
  for _ in $(seq 1 100); do
    port_accepts "$panel_port" && return 0
    kill -0 "$panel_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "the demo panel did not start; its output:" >&2
  cat "$profile/panel.log" >&2
  return 1
}

# start_app BUNDLE_DIR: the session turns the accessibility bridge off for
# everything else; the app needs it to be driven.
start_app() {
  env -u NO_AT_BRIDGE "$1/desktop_host" >>"$profile/app.log" 2>&1 &
  app_pid=$!
}

# pids_running PROGRAM: the processes running that very executable.
pids_running() {
  local proc
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$1" ] && echo "${proc#/proc/}"
  done
  return 0
}

# Processes running this profile's copy of the core.
core_pids() {
  pids_running "$support_dir/core"
}

# stop_pid PID SECONDS: SIGTERM, then SIGKILL after SECONDS. Sets
# exit_status to the exit status of the process (a child of this shell), or
# to "killed".
stop_pid() {
  local pid=$1 seconds=$2
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    exit_status=killed
    return
  fi
  exit_status=0
  wait "$pid" 2>/dev/null || exit_status=$?
}

# exited_cleanly HOW: after the app's exit (exit_status set), fails unless it
# exited 0 and left no core running.
exited_cleanly() {
  if [ "$exit_status" != 0 ]; then
    echo "desktop_host did not exit cleanly $1: $exit_status" >&2
    return 1
  fi
  if [ -n "$(core_pids)" ]; then
    echo "the core still runs after the app exited $1" >&2
    return 1
  fi
}

# proxy_cleared: fails unless the desktop proxy is off (what the app's exit
# leaves behind).
proxy_cleared() {
  local mode
  mode=$(gsettings get org.gnome.system.proxy mode)
  if [ "$mode" != "'none'" ]; then
    echo "the desktop proxy is still $mode after the app exited" >&2
    return 1
  fi
}

# The desktop's request to end the app: it clears the proxy, stops its core
# and exits 0. Fails when it does not.
stop_app() {
  [ -n "$app_pid" ] || return 0
  stop_pid "$app_pid" 15
  app_pid=""
  exited_cleanly "on SIGTERM"
}

# wait_app_exit SECONDS: the app was asked to quit from inside (its quit
# action): it must end by itself, cleanly. Fails when not.
wait_app_exit() {
  local seconds=$1
  for _ in $(seq 1 $((seconds * 10))); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$app_pid" 2>/dev/null; then
    echo "desktop_host still runs $seconds s after the quit request" >&2
    return 1
  fi
  exit_status=0
  wait "$app_pid" 2>/dev/null || exit_status=$?
  app_pid=""
  exited_cleanly "after the quit request"
}

# The trap's clean-up: whatever happened, nothing of this run stays behind.
stop_all() {
  local pid
  [ -z "$app_pid" ] || stop_pid "$app_pid" 10
  for pid in $(core_pids); do
    kill -KILL "$pid" 2>/dev/null || true
  done
  [ -z "$panel_pid" ] || stop_pid "$panel_pid" 5
  [ -z "$profile" ] || rm -rf "$profile"
}

# show_logs: the tails of the app's and the panel's output, after a failure
# (the app's log lines without their colours and frames).
show_logs() {
  echo "--- desktop_host (last 40 lines) ---" >&2
  sed -e 's/\x1b\[[0-9;]*m//g' "$profile/app.log" | grep -av '^[┌└├]' | tail -n 40 >&2 || true
  echo "--- demo panel (last 20 lines) ---" >&2
  tail -n 20 "$profile/panel.log" >&2 || true
}

# drive_bundle SCRIPT BUNDLE_DIR PANEL_PROGRAM: the whole run of one driving
# script: a fresh profile, the panel, the app, the Python SCRIPT through
# AT-SPI, then the app ended as the desktop ends it. Fails (with the logs
# shown) when a step does; the caller's checks of the desktop follow.
drive_bundle() {
  local script=$1 bundle=$2 panel_program=$3
  new_profile
  trap stop_all EXIT
  start_panel "$panel_program"
  start_app "$bundle"
  if ! GTK_MODULES=gail:atk-bridge /usr/bin/python3 "$script" \
       --app-pid "$app_pid" --bundle "$bundle" --support-dir "$support_dir"; then
    show_logs
    return 1
  fi
  if ! stop_app; then
    show_logs
    return 1
  fi
}

# screenshot_arguments SCRIPT BUNDLE_DIR DEMO_PANEL_PROGRAM [OUT_DIR]: the
# command line of a screenshot script, as absolute paths in `bundle`,
# `panel_program` and `out` (made if missing; /tmp/shots by default).
screenshot_arguments() {
  local usage="usage: $1 BUNDLE_DIR DEMO_PANEL_PROGRAM [OUT_DIR]"
  bundle=$(cd "${2:?$usage}" && pwd)
  panel_program=${3:?$usage}
  out=${4:-/tmp/shots}
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
}

# shoot_themes DRIVER BUNDLE_DIR PANEL_PROGRAM OUT_DIR: a screenshot driver
# run twice against one panel, in the light theme signing in first, then in
# the dark one, signed in by the stored session.
shoot_themes() {
  local driver=$1 bundle=$2 panel_program=$3 out=$4 mode sign_in
  new_profile
  trap stop_all EXIT
  start_panel "$panel_program"
  for mode in light dark; do
    sign_in=()
    [ "$mode" = dark ] || sign_in=(--sign-in)
    set_theme "$mode"
    start_app "$bundle"
    if ! GTK_MODULES=gail:atk-bridge /usr/bin/python3 "$driver" \
         --app-pid "$app_pid" --bundle "$bundle" --support-dir "$support_dir" \
         --out "$out" --theme "$mode" "${sign_in[@]}"; then
      show_logs
      exit 1
    fi
    stop_app
  done
}

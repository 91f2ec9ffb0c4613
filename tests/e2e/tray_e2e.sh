#!/usr/bin/env bash
# End to end: the bundle among the desktop's parts (a tray host, a second
# start, the keyboard), driven by tray_e2e.py; the app is quit the user's way
# (QUIT_WITH: the tray's quit item or Ctrl+Q) and must then exit by itself
# with status 0, the desktop proxy cleared and no core left.
# Usage: tray_e2e.sh BUNDLE_DIR DEMO_PANEL_PROGRAM tray|keys
# Runs inside the private session of the tests (scripts/test).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(cd "${1:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM tray|keys}" && pwd)
panel_program=${2:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM tray|keys}
quit_with=${3:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM tray|keys}
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
require_session

new_profile
trap stop_all EXIT
start_panel "$panel_program"
start_app "$bundle"
if ! GTK_MODULES=gail:atk-bridge /usr/bin/python3 "$here/tray_e2e.py" --app-pid "$app_pid" \
     --bundle "$bundle" --support-dir "$support_dir" --quit-with "$quit_with"; then
  show_logs
  exit 1
fi
if ! wait_app_exit 30; then
  show_logs
  exit 1
fi
proxy_cleared
echo "tray_e2e ($quit_with): the app quit by itself with status 0, cleared the proxy and stopped its core"

#!/usr/bin/env bash
# Screenshots of the tray icon and menu as a tray host draws them
# (tray_screenshots.py): tray-menu-idle.png and tray-menu-routed.png.
# Run it inside a private session, e.g.
#   xvfb-run -a -s '-screen 0 1280x800x24' dbus-run-session -- scripts/lib/session.sh \
#     tests/e2e/tray_screenshots.sh build/bundle build/tools/demo_panel/demo_panel /tmp/shots
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
screenshot_arguments "$0" "$@"

new_profile
trap stop_all EXIT
start_panel "$panel_program"
start_app "$bundle"
GTK_MODULES=gail:atk-bridge /usr/bin/python3 "$here/tray_screenshots.py" --app-pid "$app_pid" \
  --bundle "$bundle" --out "$out"
wait_app_exit 30

#!/usr/bin/env bash
# End to end: a new user registers through the bundle's window, with the
# e-mail code the demo panel "mails" to its output, lands on the dashboard
# and opens a support ticket that the demo's staff answer, driven through
# AT-SPI by register_e2e.py as a user would.
# Usage: register_e2e.sh BUNDLE_DIR DEMO_PANEL_PROGRAM
# Runs inside the private session of the tests (scripts/test). Exits 77
# (skipped) without a display or a session bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(cd "${1:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM}" && pwd)
panel_program=${2:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM}
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
require_session

new_profile
trap stop_all EXIT
start_panel "$panel_program" --email-verify
start_app "$bundle"
if ! GTK_MODULES=gail:atk-bridge /usr/bin/python3 "$here/register_e2e.py" \
     --app-pid "$app_pid" --bundle "$bundle" --panel-log "$profile/panel.log"; then
  show_logs
  exit 1
fi
echo "e2e_register: registered with the mailed code, reached the dashboard and saw the staff answer a new ticket"

#!/usr/bin/env bash
# End to end: the built bundle against the demo panel, driven through AT-SPI
# by sign_in_e2e.py as a user would (sign in, dashboard, core, node, system
# proxy on and off and on, close the window), then ended as the desktop ends
# it, which must clear the proxy and stop the core.
# Usage: sign_in_e2e.sh BUNDLE_DIR DEMO_PANEL_PROGRAM
# Runs inside the private session of the tests (scripts/test), e.g.
#   xvfb-run -a -s '-screen 0 1280x800x24' dbus-run-session -- \
#     scripts/lib/session.sh tests/e2e/sign_in_e2e.sh build/bundle build/tools/demo_panel/demo_panel
# Exits 77 (skipped) without a display or a session bus; fails so under CI=true.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(cd "${1:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM}" && pwd)
panel_program=${2:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM}
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
require_session
drive_bundle "$here/sign_in_e2e.py" "$bundle" "$panel_program"
proxy_cleared
echo "e2e_sign_in: the app exited cleanly, cleared the desktop proxy and stopped its core"

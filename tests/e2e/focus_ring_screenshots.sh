#!/usr/bin/env bash
# Screenshots of the keyboard focus ring, from the built bundle against the
# demo panel, reached by keyboard alone (focus_ring_screenshots.py):
#   focus-tile-THEME.png          the system-proxy tile
#   focus-tab-THEME.png           the home tab of the tab bar
#   focus-row-THEME.png           a row of the node sheet
#   focus-sheet-button-THEME.png  the node sheet's speed-test button
# The dark run starts the app again, signed in by the stored session.
# Run it inside a private session, e.g.
#   xvfb-run -a -s '-screen 0 1280x800x24' dbus-run-session -- scripts/lib/session.sh \
#     tests/e2e/focus_ring_screenshots.sh build/bundle build/tools/demo_panel/demo_panel /tmp/shots
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
screenshot_arguments "$0" "$@"

shoot_themes "$here/focus_ring_screenshots.py" "$bundle" "$panel_program" "$out"
ls -l "$out"/focus-*.png

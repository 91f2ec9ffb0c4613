#!/usr/bin/env bash
# Screenshots of the signed-in app, taken from the built bundle against the
# demo panel and driven through AT-SPI (home_screenshots.py):
#   sign-in.png                             the sign-in screen
#   home-light.png, home-dark.png           the home tab with a node
#   node-sheet-THEME.png                    the node sheet, opened from the card
#   node-sheet-testing-THEME.png            the same during a speed test
#   node-sheet-tested-THEME.png             and after it
#   notice-html-THEME.png                   a notice with HTML content
#   plans-THEME.png                         the plans, the first described in HTML
#   settings-THEME.png                      the settings tab
# The dark run starts the app again, signed in by the stored session.
# Run it inside a private session, e.g.
#   xvfb-run -a -s '-screen 0 1280x800x24' dbus-run-session -- scripts/lib/session.sh \
#     tests/e2e/home_screenshots.sh build/bundle build/tools/demo_panel/demo_panel /tmp/shots
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
screenshot_arguments "$0" "$@"

shoot_themes "$here/home_screenshots.py" "$bundle" "$panel_program" "$out"
ls -l "$out"/*.png

#!/usr/bin/env bash
# End to end: the built bundle against the demo panel, used with the
# keyboard alone by keyboard_e2e.py (sign in, system proxy, node choice,
# Escape, tab shortcuts, sign-out).
# Usage: keyboard_e2e.sh BUNDLE_DIR DEMO_PANEL_PROGRAM
# Runs inside the private session of the tests (scripts/test).
# Exits 77 (skipped) without a display or a session bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bundle=$(cd "${1:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM}" && pwd)
panel_program=${2:?usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM}
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
require_session

drive_bundle "$here/keyboard_e2e.py" "$bundle" "$panel_program"
echo "e2e_keyboard: signed in, proxy on, node chosen, tabs switched and signed out by keyboard alone"

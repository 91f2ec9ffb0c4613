#!/usr/bin/env bash
# End to end: the built bundle against the demo panel, driven through AT-SPI
# by one python driver of this folder (its docstring says what it does).
# Usage: drive_e2e.sh DRIVER.py BUNDLE_DIR DEMO_PANEL_PROGRAM
# Runs inside the private session of the tests (scripts/test).
# Exits 77 (skipped) without a display or a session bus; fails so under CI=true.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: $0 DRIVER.py BUNDLE_DIR DEMO_PANEL_PROGRAM"
driver=${1:?$usage}
bundle=$(cd "${2:?$usage}" && pwd)
panel_program=${3:?$usage}
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
require_session

drive_bundle "$here/$driver" "$bundle" "$panel_program"
echo "$driver: passed"

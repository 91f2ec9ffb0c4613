#!/usr/bin/env bash
# End to end: the accessible tree of every screen of the built bundle against
# the demo panel, in one interface language, checked by accessible_tree_e2e.py.
# Usage: accessible_tree_e2e.sh BUNDLE_DIR DEMO_PANEL_PROGRAM LOCALE (zh-CN, en …)
# Runs inside the private session of the tests (scripts/test).
# Exits 77 (skipped) without a display or a session bus.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM LOCALE"
bundle=$(cd "${1:?$usage}" && pwd)
panel_program=${2:?$usage}
locale=${3:?$usage}
# shellcheck source-path=SCRIPTDIR source=lib/bundle_session.sh
. "$here/lib/bundle_session.sh"
require_session

# A fresh profile has no stored language: the app takes the environment's.
export LANGUAGE=${locale/-/_} TREE_LOCALE=$locale
drive_bundle "$here/accessible_tree_e2e.py" "$bundle" "$panel_program"
echo "e2e_accessible_tree ($locale): every screen names its controls in the language and offers their actions"

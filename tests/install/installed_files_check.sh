#!/usr/bin/env bash
# `cmake --install` of a build tree into a scratch folder, checked as the
# desktop reads it: the desktop entry (named after the application id, which
# is the window's class) and the AppStream metainfo validate, and the launcher,
# icons and bundle they point to are there.
# Usage: installed_files_check.sh BUILD_DIR APP_ID
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR APP_ID}
app_id=${2:?usage: $0 BUILD_DIR APP_ID}
for tool in desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    [ "${CI:-}" = true ] && { echo "$tool is missing (scripts/setup installs it)" >&2; exit 1; }
    echo "skipped: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done
root=$(mktemp -d /tmp/installed-files.XXXXXX)
trap 'rm -rf "$root"' EXIT
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
share="$root/usr/share"
desktop="$share/applications/$app_id.desktop"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

desktop-file-validate "$desktop" || fail "desktop-file-validate $desktop"
appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key StartupWMClass)" = "$app_id" ] || fail "StartupWMClass is '$(key StartupWMClass)', not the window class $app_id"
[ "$(key Icon)" = "$app_id" ] || fail "Icon is '$(key Icon)'"
launcher="$root/usr/bin/$(key Exec | cut -d' ' -f1)"
[ -L "$launcher" ] || fail "no launcher at $launcher"
[ -x "$(readlink -f "$launcher")" ] || fail "the launcher points at nothing runnable: $(readlink "$launcher")"
bundle=$(dirname "$(readlink -f "$launcher")")
for file in lib/libappcore.so data/assets/translations/en.json data/assets/singbox/sing-box \
            "data/icons/hicolor/symbolic/apps/$app_id-symbolic.svg"; do
  [ -e "$bundle/$file" ] || fail "the bundle lacks $file"
done
for icon in "scalable/apps/$app_id.svg" "symbolic/apps/$app_id-symbolic.svg" \
            "symbolic/apps/$app_id-routed-symbolic.svg"; do
  [ -s "$share/icons/hicolor/$icon" ] || fail "no icon $icon in hicolor"
done
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
  "$share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not launch $app_id.desktop"
[ "$failed" = 0 ] && echo "installed files: desktop entry, metainfo, launcher, icons and bundle in place"
exit "$failed"

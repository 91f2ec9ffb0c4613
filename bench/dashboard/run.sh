#!/usr/bin/env bash
# Prints the running-cost figures of one build: the dashboard at 0, 1,000 and
# 10,000 nodes and 10,000 latency look-ups against the stand-in core, each in
# a private session under Xvfb (so the user's settings are never touched),
# with the machine's load before each run.
# Usage: bench/dashboard/run.sh [BUILD_DIR]   (default: build-bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
bench="$build/bench/dashboard_bench"
[ -x "$bench" ] || { echo "no $bench: cmake --build $build --target dashboard_bench" >&2; exit 1; }
export APP_BUNDLE_DIR="$build/bundle" APP_SOURCE_DIR="$root"
run() {
  echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
  xvfb-run -a -s '-screen 0 1280x800x24 -extension GLX -noreset' dbus-run-session -- \
    "$root/scripts/lib/session.sh" "$bench" "$@"
}
# A run that does not settle says so and the next one still runs.
for nodes in 0 1000 10000; do run dashboard "$nodes" || true; done
run lookups 10000

#!/usr/bin/env bash
# Prints the running-cost figures of one build, each the median of RUNS runs
# (default 5) with the machine's load at the start of every run:
#   start-up      exec to the window mapped, and the memory at the sign-in
#                 screen (the bundle's desktop_host against the demo panel);
#   dashboard N   at 0, 1,000 and 10,000 nodes: the longest main-loop
#                 iteration while it loaded, frames over 10 s idle, CPU over
#                 30 s idle, resident memory; the bench starts a demo panel
#                 of its own with N nodes as a separate process on a free
#                 port, so these are the app's figures alone;
#   lookups       10,000 latency look-ups against the stand-in core.
# Every run has a private session under Xvfb (without GLX, as a desktop
# without software rendering), so the user's settings are never touched,
# and the whole script a private network namespace, so port 18080 is ours:
# the demo panel started there serves the start-up figure and answers the
# stand-in core's delay tests (the demo settings point the test URL at it).
# Usage: bench/dashboard/run.sh [BUILD_DIR]   (default: build-bench)
#        RUNS=N to change the number of runs.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build-bench}" && pwd)
runs=${RUNS:-5}
bench="$build/bench/dashboard_bench"
first_frame=${FIRST_FRAME:-$build/bench/first_frame}
for program in "$bench" "$first_frame" "$build/bundle/desktop_host" "$build/tools/demo_panel/demo_panel"; do
  [ -x "$program" ] || {
    echo "no $program: cmake --build $build --target dashboard_bench first_frame desktop_host demo_panel_server" >&2
    exit 1
  }
done
if [ -z "${BENCH_NETNS:-}" ]; then
  export BENCH_NETNS=1
  exec unshare -n sh -c 'ip link set lo up && exec "$0" "$@"' "$0" "$build"
fi
export APP_BUNDLE_DIR="$build/bundle" APP_SOURCE_DIR="$root"

session() {
  xvfb-run -a -s '-screen 0 1280x800x24 -extension GLX -noreset' dbus-run-session -- \
    "$root/scripts/lib/session.sh" "$@"
}

# Median of every numeric key=value field over the lines on stdin; other
# fields are counted by value ("loaded=yes×5").
medians() {
  awk '
    { for (i = 1; i <= NF; ++i) { split($i, kv, "="); if (!(kv[1] in seen)) { order[++n] = kv[1]; seen[kv[1]] = 1 }
        values[kv[1], ++count[kv[1]]] = kv[2] } }
    END {
      for (k = 1; k <= n; ++k) {
        key = order[k]; m = count[key]; numeric = 1
        for (j = 1; j <= m; ++j) { v[j] = values[key, j]; if (v[j] !~ /^-?[0-9.]+$/) numeric = 0 }
        if (numeric) {
          for (a = 1; a <= m; ++a) for (b = a + 1; b <= m; ++b) if (v[b] + 0 < v[a] + 0) { t = v[a]; v[a] = v[b]; v[b] = t }
          line = line sprintf("%s=%s ", key, (m % 2) ? v[(m + 1) / 2] : (v[m / 2] + v[m / 2 + 1]) / 2)
          if (key != "nodes" && key != "lookups") line = line sprintf("[%s..%s] ", v[1], v[m])
        } else {
          delete tally; list = ""
          for (j = 1; j <= m; ++j) tally[v[j]]++
          for (x in tally) list = list sprintf("%s×%d,", x, tally[x])
          line = line sprintf("%s=%s ", key, substr(list, 1, length(list) - 1))
        }
      }
      print line
    }'
}

# Runs "$@" RUNS times; prints each run's figures and then their medians.
measure() {
  local label=$1 results
  shift
  results=$(mktemp)
  for ((i = 1; i <= runs; ++i)); do
    printf '  run %d  load %s  ' "$i" "$(cut -d' ' -f1-3 /proc/loadavg)"
    # A run that does not settle says so and the next one still runs.
    if "$@" >"$results.one" 2>"$results.err"; then :; else echo -n "(failed) "; fi
    grep '=' "$results.one" | tail -n1 | tee -a "$results" || cat "$results.err" | tail -n3
  done
  echo "$label median of $runs: $(medians <"$results")"
  rm -f "$results" "$results.one" "$results.err"
}

"$build/tools/demo_panel/demo_panel" --port 18080 >/dev/null 2>&1 &
panel=$!
trap 'kill "$panel" 2>/dev/null || true' EXIT
for ((i = 0; i < 100; ++i)); do (exec 3<>/dev/tcp/127.0.0.1/18080) 2>/dev/null && break; sleep 0.1; done
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
measure "start-up (sign-in screen)" session "$first_frame" "$build/bundle/desktop_host"
for nodes in 0 1000 10000; do measure "dashboard $nodes nodes" session "$bench" dashboard "$nodes"; done
measure "lookups" session "$bench" lookups 10000

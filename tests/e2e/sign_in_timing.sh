#!/usr/bin/env bash
# How long a sign-in takes to reach a running core and a node on the node
# card: runs the end-to-end test RUNS times (default 7) and prints each run's
# figures and their medians, in milliseconds after the sign-in press. Time
# the Release bundle: the test build's sanitizers slow everything down.
# Run it inside a private session, like sign_in_e2e.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
usage="usage: $0 BUNDLE_DIR DEMO_PANEL_PROGRAM [RUNS]"
bundle=${1:?$usage}
panel_program=${2:?$usage}
runs=${3:-7}

figures=$(mktemp)
trap 'rm -f "$figures"' EXIT
for run in $(seq 1 "$runs"); do
  line=$("$here/sign_in_e2e.sh" "$bundle" "$panel_program" | grep '^timing: ')
  echo "run $run: ${line#timing: }"
  echo "${line#timing: }" >>"$figures"
done

/usr/bin/python3 - "$figures" <<'PY'
import statistics, sys
runs = [dict(field.split("=") for field in line.split()) for line in open(sys.argv[1])]
for name in runs[0]:
    values = [int(run[name]) for run in runs]
    print(f"median {name}: {statistics.median(values):.0f} (min {min(values)}, max {max(values)})")
PY

#!/usr/bin/env bash
# Fuzzes the share-link parsers, the subscription text reader and the
# panel-node conversion for a bounded time; fails on the first crash, leak,
# sanitizer report or time-out.
# Usage: scripts/lib/fuzz.sh [seconds (default 60)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
seconds=${1:-60}
build="$root/build-fuzz"

export CC=clang-16 CXX=clang++-16
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DAPP_SANITIZE=ON \
  -DAPP_FUZZ=ON -DAPP_TESTS=OFF -DAPP_BENCH=OFF >/dev/null
cmake --build "$build" --target link_parsers_fuzz --parallel "$(nproc)"

# New inputs go to the working corpus in the build tree; the seeds in the
# repository stay as committed.
work="$build/fuzz-corpus"
artifacts="$build/fuzz-artifacts"
mkdir -p "$work" "$artifacts"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
"$build/fuzz/link_parsers_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$work" "$root/fuzz/corpus"

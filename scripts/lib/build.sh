# Shared by scripts/run and scripts/test: configure and build one build tree.
# Usage: build_tree DIR [cmake options...]
# BUILD_JOBS caps the parallel compile jobs (default: every core).
build_tree() {
  local dir=$1
  shift
  export CC=clang-16 CXX=clang++-16
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "${BUILD_JOBS:-$(nproc)}"
}

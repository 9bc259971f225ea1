#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: a normal build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer. Between the two, as root, the Debian
# packages are made from the normal build and tested on this machine (package_test.sh).
# Fails on any failing test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"
jobs=$(nproc)
# ccache makes a second configuration and later runs cheap; paths relative to the tree, so any
# clone of the project shares the cache.
launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

run_suite() {
  local dir=$1
  shift
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 600)
}

# Qt tests draw on the offscreen platform (the Xvfb smoke test picks its own).
export QT_QPA_PLATFORM=offscreen

echo "== build and test"
run_suite "$top/build"
echo "== Debian packages: build, install, print through the system's CUPS, purge"
if [ "$(id -u)" -eq 0 ]; then
  # Packages the plain build above: nothing compiles again.
  bash "$top/scripts/package_test.sh" --build-dir "$top/build"
else
  echo "skipped: changes the system's CUPS and packages, so it needs root"
fi
echo "== build and test under ASan + UBSan"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite "$top/build-asan" -DQZ_SANITIZE=ON

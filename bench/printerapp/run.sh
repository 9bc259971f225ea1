#!/usr/bin/env bash
# The Printer Application against a CUPS queue, side by side in one run (see README.md):
#   sudo bash bench/printerapp/run.sh [BUILD-DIR]
#   bash bench/printerapp/run.sh --smoke BUILD-DIR   (ctest: 3 small jobs and a 5 MB one per
#                                                    path, the programs already built; no figures)
# BUILD-DIR: a configured build folder (default build-bench, configured here as RelWithDebInfo).
#   QZ_BENCH_DIR     work folder (default /tmp/qz-bench-printerapp); the large input and the
#                    spools are removed at the end, the small inputs are kept
#   QZ_BENCH_MB      size of the large job in MB (default 500; 0 for none)
#   QZ_BENCH_JOBS    number of small jobs (default 200)
#   QZ_BENCH_ROUNDS  rounds, each path's order turned every round (default 1)
#   QZ_BENCH_MODEL   the model's PPD in resources/ppd (default qz-office-c30)
#   QZ_BENCH_KEEP=1  keep the large input and the spools after the run
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
smoke=
if [ "${1:-}" = --smoke ]; then
  smoke=1
  shift
  build=${1:?build folder}
  # Only that the bench still runs: both paths end, every job completes.
  # A short folder: the filter finds CUPS's filters under the private scheduler's ServerBin in
  # a path of at most 63 bytes, as under /usr/lib/cups.
  export QZ_BENCH_JOBS=3 QZ_BENCH_MB=5 QZ_BENCH_ROUNDS=1
  if [ "$(id -u)" -ne 0 ] || [ ! -x /usr/sbin/cupsd ]; then
    echo "skipped: needs root and the CUPS scheduler"
    exit 77
  fi
  QZ_BENCH_DIR=$(mktemp -d /tmp/qz-bench-smoke.XXXXXX)
  export QZ_BENCH_DIR
fi
build=${build:-${1:-$top/build-bench}}
work=${QZ_BENCH_DIR:-/tmp/qz-bench-printerapp}
megabytes=${QZ_BENCH_MB:-500}
jobs=${QZ_BENCH_JOBS:-200}
rounds=${QZ_BENCH_ROUNDS:-1}
model=${QZ_BENCH_MODEL:-qz-office-c30}

[ "$(id -u)" -eq 0 ] || { echo "run.sh: needs root (CUPS runs filters as lp)" >&2; exit 2; }
if [ -z "$smoke" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  fi
  cmake --build "$build" -j 2 --target QZACMMCFilter qz-printer-app qz_bench_gen_pdf \
    qz_bench_printerapp >/dev/null
fi

# Inputs: one- to three-page documents of text, vector shapes and a photo-like image, and the
# large one of uncompressed images; lp (the filter's user under CUPS) must read them.
mkdir -p "$work/in"
chmod 0755 "$work" "$work/in"
gen=$build/bench/document/qz_bench_gen_pdf
small=()
for pages in 1 2 3; do
  [ -f "$work/in/small$pages.pdf" ] || "$gen" mixed "$work/in/small$pages.pdf" "$pages"
  small+=("$work/in/small$pages.pdf")
done
large=()
if [ "$megabytes" -gt 0 ]; then
  [ -f "$work/in/large$megabytes.pdf" ] || "$gen" big "$work/in/large$megabytes.pdf" "$megabytes"
  large=("--large=$work/in/large$megabytes.pdf")
fi

# Fresh spools for every run; the private cupsd wants a folder of its own.
run=$work/run
rm -rf "$run"
mkdir -p "$run"
cleanup() {
  [ -f "$run/cups/cupsd.pid" ] && bash "$top/scripts/private_cupsd.sh" stop "$run/cups"
  if [ "${QZ_BENCH_KEEP:-}" != 1 ]; then
    rm -rf "$run" "$work/in/large$megabytes.pdf"
    [ -z "$smoke" ] || rm -rf "$work"
  fi
}
trap cleanup EXIT

"$build/bench/printerapp/qz_bench_printerapp" \
  --app="$build/printerapp/qz-printer-app" --filter="$build/filter/QZACMMCFilter" \
  --source="$top" --driver="$model" --ppd="$top/resources/ppd/$model.ppd" --work="$run" \
  --small="$(IFS=,; echo "${small[*]}")" --small-jobs="$jobs" --rounds="$rounds" "${large[@]}"

#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) in build-fuzz/ and runs each for the given
# seconds (default 60) on its seed corpus, at the lowest priority.
#
#   fuzz.sh [seconds] [target ...]      targets by name: options job_stream password ppd ...
#
# New inputs go to build-fuzz/corpus/<target>/ (the seeds in fuzz/corpus/ are only read);
# a crash, leak or hang is kept as build-fuzz/findings/<target>-crash-<hash> and the run goes
# on with the next target. Exits 1 when any target found something.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build=$top/build-fuzz

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "fuzz: clang and libFuzzer are needed (apt-get install clang libfuzzer-14-dev)" >&2
  exit 2
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$top"/fuzz/fuzz_*.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n#fuzz_}")
  done
fi

launcher=()
if command -v ccache >/dev/null; then
  export CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DQZ_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${launcher[@]}" >/dev/null
nice -n 19 cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/findings"
export LSAN_OPTIONS="suppressions=$top/fuzz/lsan.supp:print_suppressions=0"
failed=()
printf '%-12s %8s %10s %8s %8s %s\n' target seconds runs cov corpus result
for t in "${targets[@]}"; do
  work=$build/corpus/$t
  mkdir -p "$work"
  log=$build/findings/$t.log
  status=0
  # timeout: wall-clock seconds, generous because the runs are niced on a shared machine.
  # close_fd_mask=3: the parsers' own messages are noise here; libFuzzer and the sanitizers
  # keep reporting on a copy of standard error.
  nice -n 19 "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 \
    -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$build/findings/$t-" \
    "$work" "$top/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  size=$(find "$work" -type f | wc -l)
  result=ok
  if [ "$status" -ne 0 ]; then
    result="FOUND (see $log)"
    failed+=("$t")
  fi
  printf '%-12s %8s %10s %8s %8s %s\n' "$t" "$seconds" "${runs:-?}" "${cov:-?}" "$size" "$result"
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: findings in ${failed[*]}; the inputs are in $build/findings/" >&2
  exit 1
fi

#!/usr/bin/env bash
# Times document preparation against its peers, each pair on the same input in the same run,
# and prints for each the wall and CPU ratios (ours / peer) with peak memory and the goal.
# Inputs are generated here.
#   QZ_BENCH_DIR   work folder (default /tmp/qz-bench; inputs are kept there between runs)
#   QZ_BENCH_MB    size of the pass-through input in MB (default 500)
#   QZ_BENCH_RUNS  timed runs per command (default 3, after one warm-up)
#   QZ_BENCH_ONLY  names of the pairs to run (default all), e.g. "passthrough raster300"
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
work=${QZ_BENCH_DIR:-/tmp/qz-bench}
megabytes=${QZ_BENCH_MB:-500}
runs=${QZ_BENCH_RUNS:-3}

bash "$top/scripts/setup.sh"
# RelWithDebInfo (-O2): the build type the project ships and tests.
cmake -S "$top" -B "$top/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$top/build-bench" -j 2 --target QZACMMCFilter qz_bench_gen_pdf >/dev/null
filter=$top/build-bench/filter/QZACMMCFilter
gen=$top/build-bench/bench/document/qz_bench_gen_pdf

# A CUPS layout of our own: one conversion table naming a pass-through filter, so the timings
# are the filter's own work and not pdftopdf's.
mkdir -p "$work"/{mime,filter,etc,tmp,out}
echo "application/pdf application/vnd.cups-pdf 10 passthrough" >"$work/mime/bench.convs"
printf '#!/bin/sh\nexec cat "${6:--}"\n' >"$work/filter/passthrough"
chmod 0755 "$work/filter/passthrough"
export CUPS_DATADIR=$work CUPS_SERVERROOT=$work/etc CUPS_SERVERBIN=$work TMPDIR=$work/tmp
export PPD=$top/resources/tests/ppd/qz-office-c30u.ppd

[ -f "$work/big.pdf" ] || "$gen" big "$work/big.pdf" "$megabytes"
[ -f "$work/text2000.pdf" ] || "$gen" text "$work/text2000.pdf" 2000
[ -f "$work/mixed20.pdf" ] || "$gen" mixed "$work/mixed20.pdf" 20

ours() { # options input output
  echo "$filter 1 bench bench 1 '$1' $2 > $3"
}

# Median wall seconds (one slow run in a few on a shared machine moves a mean, not a median),
# mean CPU seconds (user + system, the children included) and peak resident
# memory (MB, the largest single process: with the raster writer that is the filter or its
# renderer, whichever is larger) of a command, from hyperfine's CSV and /usr/bin/time.
measure() { # csv row command -> "wall cpu mb"
  local kb
  kb=$(/usr/bin/time -f %M sh -c "$3" 2>&1 >/dev/null | tail -1)
  awk -F, -v row="$2" -v kb="$kb" '$1==row { printf "%s %s %d\n", $4, $5 + $6, kb / 1024 }' "$1"
}

wanted() { [[ -z "${QZ_BENCH_ONLY:-}" || " $QZ_BENCH_ONLY " == *" $1 "* ]]; }

# hyperfine over a peer and ours; prints both commands' wall time, CPU time and peak memory,
# the ratios ours / peer, and the goal with whether this run met it. On a loaded machine the
# CPU ratio is the one to read: wall times then measure the queue for the cores.
compare() { # name peer-command our-command goal-ratio [goal-peak-MB]
  local name=$1 csv="$work/out/$1.csv" goal=$4 goal_mb=${5:-}
  wanted "$name" || return 0
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$csv" \
    -n peer "$2" -n ours "$3" >"$work/out/$name.log" 2>&1
  local peer mine
  read -r -a peer <<<"$(measure "$csv" peer "$2")"
  read -r -a mine <<<"$(measure "$csv" ours "$3")"
  awk -v n="$name" -v pw="${peer[0]}" -v pc="${peer[1]}" -v pm="${peer[2]}" \
    -v ow="${mine[0]}" -v oc="${mine[1]}" -v om="${mine[2]}" -v g="$goal" -v gm="$goal_mb" 'BEGIN {
      r = ow / pw; rc = (pc > 0 ? oc / pc : 0)
      met = (r <= g && (gm == "" || om <= gm)) ? "met" : "not met"
      printf "%-14s peer %7.3f s %6.2f s cpu %5d MB | ours %7.3f s %6.2f s cpu %5d MB | ratio %5.2f cpu %5.2f | goal <= %s%s: %s\n",
        n, pw, pc, pm, ow, oc, om, r, rc, g, (gm == "" ? "" : ", " gm " MB"), met }'
}

# A peer alone, for where the floor is.
reference() { # name command
  local name=$1 csv="$work/out/$1.csv"
  wanted "$name" || return 0
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$csv" -n peer "$2" \
    >"$work/out/$name.log" 2>&1
  local peer
  read -r -a peer <<<"$(measure "$csv" peer "$2")"
  printf '%-14s peer %7.3f s %6.2f s cpu %5d MB | (reference)\n' "$name" "${peer[@]}"
}

echo "inputs: $(du -m "$work/big.pdf" | cut -f1) MB pass-through, 2000 text pages, 20 A4/A3 pages;" \
  "load average $(cut -d' ' -f1 /proc/loadavg)"
compare passthrough "cat $work/big.pdf | cat > /dev/null" "$(ours '' "$work/big.pdf" /dev/null)" 1.0 32
compare rotate2000 \
  "qpdf --rotate=+180 --flatten-rotation --stream-data=preserve $work/text2000.pdf $work/out/q.pdf" \
  "$(ours QZTurnPage=true "$work/text2000.pdf" "$work/out/ours.prn")" 1.1
compare onecopy1000 "qpdf $work/text2000.pdf --pages . 1-1000 -- $work/out/q.pdf" \
  "$(ours "com.apple.print.PrintSettings.PMCopies..n.=2 com.apple.print.PrintSettings.PMTotalSidesImaged..n.=1000 Collate=true" \
    "$work/text2000.pdf" "$work/out/ours.prn")" 1.0
compare raster300 "gs -q -sDEVICE=pdfimage24 -r300 -o $work/out/gs.pdf $work/mixed20.pdf" \
  "$(ours QZPDFRasterizedMode=true "$work/mixed20.pdf" "$work/out/ours.prn")" 1.0 110
# Render-only references for the raster figure.
reference render-gs-ppm "gs -q -sDEVICE=ppmraw -r300 -o /dev/null $work/mixed20.pdf"
reference render-pdftoppm "pdftoppm -r 300 $work/mixed20.pdf $work/out/ppm"
rm -f "$work"/out/ppm-*.ppm

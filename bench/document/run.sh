#!/usr/bin/env bash
# Times document preparation against its peers, each pair on the same input in the same run,
# and prints the ratios (ours / peer) with peak memory. Inputs are generated here.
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
cmake -S "$top" -B "$top/build-bench" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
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
export PPD=$top/resources/ppd/qz-office-c30u.ppd

[ -f "$work/big.pdf" ] || "$gen" big "$work/big.pdf" "$megabytes"
[ -f "$work/text2000.pdf" ] || "$gen" text "$work/text2000.pdf" 2000
[ -f "$work/mixed20.pdf" ] || "$gen" mixed "$work/mixed20.pdf" 20

ours() { # options input output
  echo "$filter 1 bench bench 1 '$1' $2 > $3"
}

# hyperfine over a peer and ours; prints mean seconds of both and the ratio.
compare() { # name peer-command our-command
  local name=$1 csv="$work/out/$1.csv"
  [[ -z "${QZ_BENCH_ONLY:-}" || " $QZ_BENCH_ONLY " == *" $name "* ]] || return 0
  hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$csv" \
    -n peer "$2" -n ours "$3" >"$work/out/$name.log" 2>&1
  local peer mine
  peer=$(awk -F, '$1=="peer"{print $2}' "$csv")
  mine=$(awk -F, '$1=="ours"{print $2}' "$csv")
  local peer_kb mine_kb
  peer_kb=$(/usr/bin/time -f %M sh -c "$2" 2>&1 >/dev/null | tail -1)
  mine_kb=$(/usr/bin/time -f %M sh -c "$3" 2>&1 >/dev/null | tail -1)
  printf '%-22s peer %8.3f s %7d MB | ours %8.3f s %7d MB | ratio %5.2f\n' "$name" \
    "$peer" $((peer_kb / 1024)) "$mine" $((mine_kb / 1024)) "$(awk -v a="$mine" -v b="$peer" 'BEGIN { print a / b }')"
}

echo "inputs: $(du -m "$work/big.pdf" | cut -f1) MB pass-through, 2000 text pages, 20 A4/A3 pages"
compare passthrough "cat $work/big.pdf | cat > /dev/null" "$(ours '' "$work/big.pdf" /dev/null)"
compare rotate2000 \
  "qpdf --rotate=+180 --flatten-rotation --stream-data=preserve $work/text2000.pdf $work/out/q.pdf" \
  "$(ours QZTurnPage=true "$work/text2000.pdf" "$work/out/ours.prn")"
compare onecopy1000 "qpdf $work/text2000.pdf --pages . 1-1000 -- $work/out/q.pdf" \
  "$(ours "com.apple.print.PrintSettings.PMCopies..n.=2 com.apple.print.PrintSettings.PMTotalSidesImaged..n.=1000 Collate=true" \
    "$work/text2000.pdf" "$work/out/ours.prn")"
compare raster300 "gs -q -sDEVICE=pdfimage24 -r300 -o $work/out/gs.pdf $work/mixed20.pdf" \
  "$(ours QZPDFRasterizedMode=true "$work/mixed20.pdf" "$work/out/ours.prn")"
# Render-only references for the raster figure.
compare render-pdftoppm "pdftoppm -r 300 $work/mixed20.pdf $work/out/ppm" \
  "$(ours QZPDFRasterizedMode=true "$work/mixed20.pdf" "$work/out/ours.prn")"
compare render-gs-ppm "gs -q -sDEVICE=ppmraw -r300 -o /dev/null $work/mixed20.pdf" \
  "$(ours QZPDFRasterizedMode=true "$work/mixed20.pdf" "$work/out/ours.prn")"

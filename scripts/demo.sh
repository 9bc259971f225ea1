#!/usr/bin/env bash
# Main job: sets up, builds, and prints a small PDF through a private CUPS scheduler whose
# queue uses a sample PPD and QZACMMCFilter (CUPS's pdftopdf serves as the conversion filter),
# with a few job options; then shows the job stream the queue's file: device captured, decoded.
# Needs root (CUPS runs filters as lp, from root-owned folders); re-runs itself with sudo.
#   --dialog   then opens the print dialog (qzprint) on the demo's queues, when a display is there
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dialog=0
for arg in "$@"; do
  case "$arg" in
  --dialog) dialog=1 ;;
  *) echo "usage: $0 [--dialog]" >&2; exit 2 ;;
  esac
done
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=DISPLAY,XAUTHORITY,WAYLAND_DISPLAY,XDG_RUNTIME_DIR bash "$0" "$@"
fi
# Only what the demo builds and runs: the dialog's packages with --dialog, no test tools.
sets=(demo)
qt=OFF
if [ "$dialog" -eq 1 ]; then
  sets+=(dialog)
  qt=ON
fi
bash "$top/scripts/setup.sh" "${sets[@]}"

echo "== build"
build="$top/build-demo"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQZ_TESTS=OFF -DQZ_BENCH=OFF \
  -DQZ_PRINTERAPP=OFF -DQZ_QT=$qt >/dev/null
cmake --build "$build" -j "$(nproc)" --target QZACMMCFilter >/dev/null
filter="$build/filter/QZACMMCFilter"

work=$(mktemp -d /tmp/qz-demo-XXXXXX)
cupsd_dir="$work/cups"
mkdir "$cupsd_dir"
trap 'bash "$top/scripts/private_cupsd.sh" stop "$cupsd_dir"; rm -rf "$work"' EXIT
chmod 0755 "$work"

# Driver settings of this demo only: fresh seeds, and a job-copy marker that exists. The
# filter runs as lp, so the file must be readable by it.
{
  echo "seed1 = $(openssl rand -hex 32)"
  echo "seed2 = $(openssl rand -hex 32)"
  echo "seed3 = $(openssl rand -hex 16)"
  echo "xspkey = DEMO"
  echo "jobcopy-marker = $work/jobcopy"
} >"$work/qzdriver.conf"
chmod 0644 "$work/qzdriver.conf"
: >"$work/jobcopy"

# A two-page PDF: written by hand, then rewritten by qpdf with a correct cross-reference table.
cat >"$work/raw.pdf" <<'PDF'
%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R
  /Resources << /Font << /F1 7 0 R >> >> >> endobj
4 0 obj << /Length 47 >> stream
BT /F1 24 Tf 72 760 Td (QZ demo, page 1) Tj ET
endstream endobj
5 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R
  /Resources << /Font << /F1 7 0 R >> >> >> endobj
6 0 obj << /Length 47 >> stream
BT /F1 24 Tf 72 760 Td (QZ demo, page 2) Tj ET
endstream endobj
7 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj
trailer << /Size 8 /Root 1 0 R >>
%%EOF
PDF
qpdf --warning-exit-0 "$work/raw.pdf" "$work/sample.pdf" 2>/dev/null
chmod 0644 "$work/sample.pdf"
echo "== input: sample PDF, $(stat -c %s "$work/sample.pdf") bytes, $(qpdf --show-npages "$work/sample.pdf") pages"

echo "== private CUPS scheduler in $cupsd_dir"
QZ_CUPSD_SETENV="QZ_DRIVER_CONF=$work/qzdriver.conf" \
  bash "$top/scripts/private_cupsd.sh" start "$cupsd_dir" "$filter"
ppd="$top/resources/tests/ppd/qz-office-c30.ppd"
bash "$top/scripts/private_cupsd.sh" queue "$cupsd_dir" qzdemo "$ppd" 2>/dev/null
echo "   queue qzdemo on $(basename "$ppd"), device file://$cupsd_dir/out/qzdemo.prn"

key=com.tamsolin.qd.jt.printsettings.pdf.jp.
# The print type user name travels in the numeric form the dialog uses ("/72/97..." = "Hanako").
options=(Collate=true media=A4 QZColorMode=Black QZStaple=UpperLeft QZTurnPage=true
  com.apple.print.PrintSettings.PMDuplexing..n.=2
  "${key}PrintTypeTicketKey=1" "${key}PrintTypeUserNameTicketKey=/72/97/110/97/107/111"
  "${key}JBAMacHostNameStringTicket=demo-host")
lp_args=()
for o in "${options[@]}"; do lp_args+=(-o "$o"); done
echo "== lp -d qzdemo -t 'Quarterly report' ${lp_args[*]} sample.pdf"
lp -h "$cupsd_dir/cups.sock" -d qzdemo -t "Quarterly report" "${lp_args[@]}" "$work/sample.pdf"
bash "$top/scripts/private_cupsd.sh" wait "$cupsd_dir" qzdemo 120
echo "   the scheduler's log for the job:"
grep -a "Job 1\]" "$cupsd_dir/log/error_log" |
  grep -a "filter\|QZACMMCFilter\|error\|fail\|completed" | grep -av "envp\|argv" |
  sed -e 's/^.*\] \[Job 1\] //' -e 's/^/     /' | head -12

out="$cupsd_dir/out/qzdemo.prn"
bash "$top/scripts/show_job_stream.sh" "$out"
echo "-- text of the document's pages (turned by 180 degrees, kept as text):"
pdf_at=$(grep -abo '%PDF-' "$out" | head -1 | cut -d: -f1 || true)
if [ -n "$pdf_at" ]; then
  tail -c +"$((pdf_at + 1))" "$out" >"$work/doc.pdf"
  pdftotext "$work/doc.pdf" - 2>/dev/null | grep -a . | sed 's/^/   | /' || true
fi

echo "== job copy (marker present)"
for copy in "$cupsd_dir"/tmp/qz*.job; do
  [ -e "$copy" ] || { echo "   none written"; break; }
  echo "   $(basename "$copy"): mode $(stat -c %a "$copy"), $(stat -c %s "$copy") bytes," \
    "$(cmp -s "$copy" "$out" && echo 'same bytes as the job stream' ||
      echo 'job stream with the messages interleaved')"
done

if [ "$dialog" -eq 1 ]; then
  echo "== the print dialog (qzprint) on the demo's scheduler"
  if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "   no display: skipped (run it from a desktop session)"
  else
    cmake --build "$build" -j "$(nproc)" --target qzprint qz_features_module \
      qz_account_module >/dev/null
    bash "$top/scripts/private_cupsd.sh" queue "$cupsd_dir" qzfeatures \
      "$top/resources/tests/ppd/qz-office-c75f.ppd" 2>/dev/null
    bash "$top/scripts/private_cupsd.sh" queue "$cupsd_dir" qzaccount \
      "$top/resources/tests/ppd/qz-account-c40.ppd" 2>/dev/null
    echo "   queues qzdemo, qzfeatures (Features pane) and qzaccount (Print Type and accounting)"
    rm -f "$cupsd_dir/out/"*.prn
    CUPS_SERVER="$cupsd_dir/cups.sock" \
      QZ_PLUGIN_PATH="$build/features/Features.plugin:$build/account/Account.plugin" \
      "$build/qzprint/qzprint" -P qzfeatures "$work/sample.pdf" || echo "   cancelled"
    for queue in qzdemo qzfeatures qzaccount; do
      bash "$top/scripts/private_cupsd.sh" wait "$cupsd_dir" "$queue" 120
      if [ -s "$cupsd_dir/out/$queue.prn" ]; then
        bash "$top/scripts/show_job_stream.sh" "$cupsd_dir/out/$queue.prn"
      fi
    done
  fi
fi

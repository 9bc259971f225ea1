#!/usr/bin/env bash
# Main job: sets up, builds, prints a small PDF through QZACMMCFilter with a sample PPD and a
# few job options, and shows the job stream it wrote in a readable form.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/setup.sh"

echo "== build"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j "$(nproc)" --target QZACMMCFilter >/dev/null
filter="$top/build/filter/QZACMMCFilter"

work=$(mktemp -d /tmp/qz-demo-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/spool"

# Driver settings of this demo only: fresh seeds, and a job-copy marker that exists.
cat >"$work/qzdriver.conf" <<EOF
seed1 = $(openssl rand -hex 32)
seed2 = $(openssl rand -hex 32)
seed3 = $(openssl rand -hex 16)
xspkey = DEMO
jobcopy-marker = $work/jobcopy
EOF
: >"$work/jobcopy"

# A two-page PDF: written by hand, then rewritten by qpdf with a correct cross-reference table.
cat >"$work/raw.pdf" <<'EOF'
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
EOF
qpdf --warning-exit-0 "$work/raw.pdf" "$work/sample.pdf" 2>/dev/null
echo "== input: sample PDF, $(stat -c %s "$work/sample.pdf") bytes, $(qpdf --show-npages "$work/sample.pdf") pages"

ppd="$top/resources/ppd/qz-office-c30.ppd"
key=com.tamsolin.qd.jt.printsettings.pdf.jp.
# The print type user name travels in the numeric form the dialog uses ("/72/97..." = "Hanako").
options="number-up=2 Collate=true media=A4 QZColorMode=Black QZStaple=UpperLeft"
options+=" com.apple.print.PrintSettings.PMDuplexing..n.=2"
options+=" ${key}PrintTypeTicketKey=1 ${key}PrintTypeUserNameTicketKey=/72/97/110/97/107/111"
options+=" ${key}JBAMacHostNameStringTicket=demo-host"
user=${USER:-$(id -un)}
echo "== run: PPD=$(basename "$ppd") $(basename "$filter") 1 $user 'Quarterly report' 1 '<options>' sample.pdf"
echo "   options: $options"
status=0
PPD="$ppd" TMPDIR="$work/spool" QZ_DRIVER_CONF="$work/qzdriver.conf" \
  "$filter" 1 "$user" "Quarterly report" 1 "$options" "$work/sample.pdf" \
  >"$work/job.out" 2>"$work/job.err" || status=$?
echo "   exit status: $status"
if [ -s "$work/job.err" ]; then
  echo "   messages:"
  sed 's/^/     /' "$work/job.err"
fi

out="$work/job.out"
bash "$top/scripts/show_job_stream.sh" "$out"

echo "== job copy (marker present)"
for copy in "$work"/spool/qz*.job; do
  [ -e "$copy" ] || { echo "   none written"; break; }
  echo "   $(basename "$copy"): mode $(stat -c %a "$copy"), $(stat -c %s "$copy") bytes," \
    "$(cmp -s "$copy" "$out" && echo 'same bytes as the job stream' ||
      echo 'job stream with the messages interleaved')"
done

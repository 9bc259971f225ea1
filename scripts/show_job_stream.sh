#!/usr/bin/env bash
# Shows a job stream of QZACMMCFilter in a readable form: the PJL header and trailer as text
# (the escape byte as <ESC>), the job ticket as XML, the PDF document as its size and pages.
# Usage: show_job_stream.sh JOB-STREAM-FILE
set -euo pipefail
out=$1
work=$(mktemp -d /tmp/qz-stream-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The byte at offset $1 of the stream, in hexadecimal.
byte_at() { tail -c +"$(($1 + 1))" "$out" | head -c 1 | od -An -tx1 | tr -d ' \n'; }

# Printable form of PJL text: the escape byte as <ESC>.
show() { sed -e 's/\x1b/<ESC>/g' -e 's/^/   | /'; }

size=$(stat -c %s "$out")
echo "== job stream: $size bytes"
if [ "$size" -eq 0 ]; then
  echo "   (empty) The PJL header, the job ticket and the document copy are later steps of the"
  echo "   pipeline that this tree does not build yet; the filter ran its option gathering and"
  echo "   wrote no section it does not have."
else
  ticket_at=$(grep -abo '<?xml' "$out" | head -1 | cut -d: -f1 || true)
  pdf_at=$(grep -abo '%PDF-' "$out" | head -1 | cut -d: -f1 || true)
  first_end=${ticket_at:-${pdf_at:-$size}}
  echo "-- PJL header"
  head -c "$first_end" "$out" | show
  rest_at=$first_end
  if [ -n "$ticket_at" ]; then
    ticket_end=$(grep -abo '</PwgPrintJobTicket>' "$out" | head -1 | cut -d: -f1 || true)
    ticket_end=$((${ticket_end:-$((size - 20))} + 20))
    echo "-- job ticket"
    tail -c +"$((ticket_at + 1))" "$out" | head -c "$((ticket_end - ticket_at))" | show
    echo
    rest_at=$ticket_end
    [ "$(byte_at "$rest_at")" = 0a ] && rest_at=$((rest_at + 1))
  else
    echo "-- job ticket: none (the ticket step is not built yet)"
  fi
  if [ -n "$pdf_at" ]; then
    eof_at=$(grep -abo '%%EOF' "$out" | tail -1 | cut -d: -f1)
    pdf_end=$((eof_at + 5))
    [ "$(byte_at "$pdf_end")" = 0a ] && pdf_end=$((pdf_end + 1))
    tail -c +"$((pdf_at + 1))" "$out" | head -c "$((pdf_end - pdf_at))" >"$work/document.pdf"
    echo "-- PDF document: $(stat -c %s "$work/document.pdf") bytes," \
      "$(qpdf --warning-exit-0 --show-npages "$work/document.pdf" 2>/dev/null || echo '?') pages"
    rest_at=$pdf_end
  else
    echo "-- PDF document: none (the document step is not built yet)"
  fi
  echo "-- PJL trailer"
  tail -c +"$((rest_at + 1))" "$out" | show
  echo
fi


#!/usr/bin/env bash
# The filter in a real CUPS under load and under faults (a benchmark-style script; what it
# checks and its figures: bench/load/README.md).
#
#   load_test.sh [--short]     500 jobs on 20 queues; --short: 40 jobs on 4 queues (CI)
#
# A private cupsd (private_cupsd.sh) with queues on our PPDs, each job's stream captured in a
# file of its own; two parallel submitters send PDF and text jobs with a mix of options (secure
# print, accounting with sealed passwords, turned pages, pre-copied copies, raster mode on small
# files). Every job must complete with a complete stream carrying its own job's values, and the
# scheduler's log must hold no error line. Then the faults, one at a time: SIGTERM, SIGKILL and
# cancel mid-job, a full temporary folder, the PPD missing or unreadable, the driver settings
# missing or damaged, a crashing conversion filter, a client that hangs up mid-upload. Last,
# no password, passcode or seed may show in the logs or in a file others can read.
# Needs root (CUPS runs filters as lp, from root-owned folders). Exit 0 when all passed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=500
queues=20
if [ "${1:-}" = "--short" ]; then
  jobs=40
  queues=4
fi
jobs=${QZ_LOAD_JOBS:-$jobs}
[ "$(id -u)" -eq 0 ] || { echo "load_test: needs root" >&2; exit 2; }
for tool in cupsd lp ipptool pdfinfo pdftotext python3 openssl; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] ||
    { echo "load_test: $tool is needed" >&2; exit 2; }
done
filter=${QZ_FILTER:-$top/build/filter/QZACMMCFilter}
[ -x "$filter" ] || { echo "load_test: build the filter first ($filter)" >&2; exit 2; }
helper="python3 $top/scripts/load_test.py"
cupsd_sh="$top/scripts/private_cupsd.sh"

work=$(mktemp -d /tmp/qz-load-XXXXXX)
cups=$work/cups
mounted=""
cleanup() {
  [ -z "$mounted" ] || umount "$mounted" 2>/dev/null || true
  bash "$cupsd_sh" stop "$cups" || true
  if [ -n "${QZ_LOAD_KEEP:-}" ]; then echo "load_test: kept $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM
chmod 0755 "$work"
mkdir -p "$cups" "$work/bin" "$work/mem" "$work/capture"
chmod 0777 "$work/mem"
chmod 0733 "$work/capture" # lp writes there; nobody else may list the streams

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
pass() { echo "ok:   $*"; }

# Driver settings of this run: fresh seeds, and the job copy switched on (the copies hold the
# jobs' passwords, which the secrets check looks for).
conf=$work/qzdriver.conf
write_settings() {
  {
    echo "seed1 = $seed1"
    echo "seed2 = $seed2"
    echo "seed3 = $seed3"
    echo "xspkey = LOAD"
    echo "jobcopy-marker = $work/jobcopy"
  } >"$conf"
  chmod 0644 "$conf"
}
seed1=$(openssl rand -hex 32)
seed2=$(openssl rand -hex 32)
seed3=$(openssl rand -hex 16)
write_settings
: >"$work/jobcopy"

# The filter under time(1), which notes each run's peak memory and duration.
install -m 0755 "$filter" "$work/bin/QZACMMCFilter"
cat >"$work/bin/measured" <<EOF
#!/bin/sh
exec /usr/bin/time -o "$work/mem/\$1.\$\$" -f "%M %e %x" "$work/bin/QZACMMCFilter" "\$@"
EOF
chmod 0755 "$work/bin/measured"

echo "== private cupsd in $cups"
QZ_CUPSD_SETENV="QZ_DRIVER_CONF=$conf" QZ_CUPSD_CONF="MaxLogSize 0
MaxJobs 0
MaxJobsPerPrinter 0
JobKillDelay 10" bash "$cupsd_sh" start "$cups" "$work/bin/measured"
sock=$cups/cups.sock
cupsd_pid=$(cat "$cups/cupsd.pid")

# A file: device keeps only the last job of its queue; this backend keeps every job's stream
# as capture/<job-id>.prn, owner-only.
rm "$cups/lib/backend"
mkdir "$cups/lib/backend"
for b in /usr/lib/cups/backend/*; do ln -s "$b" "$cups/lib/backend/"; done
cat >"$cups/lib/backend/capture" <<'EOF'
#!/bin/sh
# capture:FOLDER - each job's stream in FOLDER/<job-id>.prn
if [ $# -eq 0 ]; then echo 'direct capture "Unknown" "Job stream capture"'; exit 0; fi
umask 077
out="${DEVICE_URI#capture:}/$1.prn"
if [ $# -ge 6 ]; then cat "$6" >"$out" || exit 1; else cat >"$out" || exit 1; fi
EOF
chmod 0755 "$cups/lib/backend/capture"
chmod 0755 "$cups/lib/backend"

# Queues: both encodings with every option, both with pre-copied copies, the other PPDs.
ppds=$top/resources/tests/ppd
for base in qz-office-c30 qz-office-c30u; do
  sed 's/^\*cupsFilter:/*cupsManualCopies: True\n&/' "$ppds/$base.ppd" >"$work/$base-copies.ppd"
done
add_queue() { # name ppd
  lpadmin -h "$sock" -p "$1" -E -v "capture:$work/capture" -P "$2" -o printer-error-policy=abort-job \
    2>&1 | { grep -v "drivers are deprecated" >&2 || true; }
}
queue_specs=(
  "c30 $ppds/qz-office-c30.ppd features"
  "c30u $ppds/qz-office-c30u.ppd features utf8"
  "c30-copies $work/qz-office-c30-copies.ppd features copies"
  "c30u-copies $work/qz-office-c30u-copies.ppd features utf8 copies"
  "c75f $ppds/qz-office-c75f.ppd utf8"
  "c40 $ppds/qz-account-c40.ppd utf8"
  "c40j $ppds/qz-account-c40j.ppd"
  "c50 $ppds/qz-account-c50.ppd utf8"
  "vermoll $ppds/qz-account-vermoll.ppd utf8"
)
{
  echo "["
  for n in $(seq 1 "$queues"); do
    read -r kind ppd flags <<<"${queue_specs[$(((n - 1) % ${#queue_specs[@]}))]}"
    name=$(printf 'q%02d-%s' "$n" "$kind")
    add_queue "$name" "$ppd"
    has() { case " $flags " in *" $1 "*) echo true ;; *) echo false ;; esac; }
    [ "$n" -eq 1 ] || echo ","
    printf '{"name": "%s", "features": %s, "utf8": %s, "manual_copies": %s}\n' \
      "$name" "$(has features)" "$(has utf8)" "$(has copies)"
  done
  echo "]"
} >"$work/queues.json"
echo "   $queues queues"

echo "== load: $jobs jobs from two submitters"
$helper make "$work" "$jobs" "$work/queues.json" "$conf"
start=$(date +%s%N)
$helper submit "$work" "$sock" || fail "not every job was accepted"
for _ in $(seq 1 3600); do
  [ -z "$(lpstat -h "$sock" -o 2>/dev/null)" ] && break
  sleep 1
done
end=$(date +%s%N)
[ -z "$(lpstat -h "$sock" -o 2>/dev/null)" ] || fail "jobs still pending after an hour"
echo "   all done in $(((end - start) / 1000000)) ms:" \
  "$(python3 -c "print(round($jobs / (($end - $start) / 1e9), 2))") jobs per second"
if $helper check "$work" "$sock" "$work/capture" "$work/mem"; then
  pass "every job completed with a complete stream of its own values"
else
  fail "jobs of the load (above)"
fi
if grep -a '^E ' "$cups/log/error_log" >"$work/load-errors"; then
  fail "the scheduler logged errors under load:"
  head -5 "$work/load-errors"
else
  pass "no error line in the scheduler's log"
fi
load_lines=$(wc -l <"$cups/log/error_log")

# ------------------------------------------------------------------------------- faults
echo "== faults"
# The real filter from here on, so signals reach it and not time(1).
install -m 0755 "$filter" "$cups/lib/filter/QZACMMCFilter"
add_queue fault "$ppds/qz-office-c30u.ppd"
$helper make "$work/fault" 1 <(echo '[{"name": "fault", "features": true, "utf8": true,
  "manual_copies": false}]') "$conf" >/dev/null
doc=$work/fault/docs/0000.pdf
key=com.tamsolin.qd.jt.printsettings.pdf.jp.

submit_fault() { # title [lp options...]; the job id on stdout
  local title=$1
  shift
  lp -h "$sock" -d fault -t "$title" "$@" "$doc" | sed -n 's/.*request id is fault-\([0-9]*\).*/\1/p'
}
job_state() { $helper state "$sock" fault "$1"; }
# Until job $1 has ended or stopped (a stopped job stays queued).
wait_done() {
  for _ in $(seq 1 240); do
    case "$(job_state "$1" | cut -f1)" in
    pending | held | processing) sleep 0.5 ;;
    *) return 0 ;;
    esac
  done
}
stream_complete() { # job id
  local f=$work/capture/$1.prn
  [ -f "$f" ] && head -c 9 "$f" | grep -q '%-12345X' && tail -c 9 "$f" | grep -q '@PJL EOJ'
}
# A job that failed must not count as printed, and its message must say why.
expect_failed() { # what job-id message-pattern
  local what=$1 id=$2 pattern=$3 st
  st=$(job_state "$id")
  case "$st" in
  stopped* | aborted*) ;;
  *) fail "$what: job $id is ${st%%$'\t'*}, expected stopped or aborted"; return ;;
  esac
  if ! grep -aq "\[Job $id\] .*$pattern" "$cups/log/error_log" && ! grep -q "$pattern" <<<"$st"; then
    fail "$what: no message '$pattern' for job $id (state: $st)"
    return
  fi
  if stream_complete "$id"; then
    fail "$what: job $id failed yet a complete stream went out"
    return
  fi
  pass "$what: job $id ${st%%$'\t'*}, message '$pattern'"
  cancel -h "$sock" "$id" 2>/dev/null || true
}
# The filter process of the running job (a child of this cupsd), once it is there.
filter_pid() {
  for _ in $(seq 1 300); do
    pid=$(pgrep -P "$cupsd_pid" -x QZACMMCFilter | head -1 || true)
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.1
  done
  return 1
}
# pdftopdf as the filter runs it: slowed down, or crashing.
real_pdftopdf=/usr/lib/cups/filter/pdftopdf
conversion() { # slow|crash|real
  rm -f "$cups/lib/filter/pdftopdf"
  case "$1" in
  real) ln -s "$real_pdftopdf" "$cups/lib/filter/pdftopdf"; return ;;
  slow) printf '#!/bin/sh\nsleep 4\nexec %s "$@"\n' "$real_pdftopdf" >"$cups/lib/filter/pdftopdf" ;;
  crash) printf '#!/bin/sh\ncat >/dev/null\nkill -SEGV $$\n' >"$cups/lib/filter/pdftopdf" ;;
  esac
  chmod 0755 "$cups/lib/filter/pdftopdf"
}

# SIGTERM only asks: the filter goes on to a complete stream, and the job completes.
conversion slow
id=$(submit_fault sigterm)
pid=$(filter_pid) && kill -TERM "$pid"
wait_done "$id"
if [ "$(job_state "$id" | cut -f1)" = completed ] && stream_complete "$id"; then
  pass "SIGTERM mid-job: the filter finished the stream, job $id completed"
else
  fail "SIGTERM mid-job: job $id $(job_state "$id"), stream complete: $(stream_complete "$id" && echo yes || echo no)"
fi
# SIGKILL: the stream is cut short. CUPS counts a filter killed by SIGKILL as ended normally
# (it sends SIGKILL itself once JobKillDelay has passed), so this is noted, not judged.
id=$(submit_fault sigkill)
pid=$(filter_pid) && sleep 1 && kill -KILL "$pid"
wait_done "$id"
echo "note: SIGKILL mid-job: CUPS reports job $id as $(job_state "$id" | cut -f1)," \
  "stream complete: $(stream_complete "$id" && echo yes || echo no)"
# Cancel sends SIGTERM to the whole chain: the job is canceled, never completed.
id=$(submit_fault cancelled)
filter_pid >/dev/null && sleep 1 && cancel -h "$sock" "$id"
wait_done "$id"
st=$(job_state "$id" | cut -f1)
[ "$st" = canceled ] && pass "cancel mid-job: job $id canceled" ||
  fail "cancel mid-job: job $id $st"
conversion real

# A full temporary folder: a small tmpfs as the filters' TMPDIR.
tmpdir=$cups/tmp
$helper bigpdf "$work/big.pdf" 512
if mount -t tmpfs -o size=128k,mode=1770,gid="$(getent group lp | cut -d: -f3)" tmpfs "$tmpdir" 2>/dev/null; then
  mounted=$tmpdir
  id=$(lp -h "$sock" -d fault -t full "$work/big.pdf" | sed -n 's/.*fault-\([0-9]*\).*/\1/p')
  wait_done "$id"
  expect_failed "full temporary folder (128 KiB tmpfs)" "$id" "No space left on device"
  umount "$tmpdir" && mounted=""
else
  # No mount here: the folder is made unwritable instead, a stand-in that fails the same step.
  echo "   (cannot mount a tmpfs: an unwritable TMPDIR stands in for a full one)"
  chmod 0500 "$tmpdir"
  id=$(lp -h "$sock" -d fault -t full "$work/big.pdf" | sed -n 's/.*fault-\([0-9]*\).*/\1/p')
  wait_done "$id"
  expect_failed "unwritable temporary folder" "$id" "Cannot create a temporary file"
  chmod 1770 "$tmpdir"
fi

# The queue's PPD unreadable by the filter, then missing.
qppd=$cups/etc/ppd/fault.ppd
chmod 0000 "$qppd"
id=$(submit_fault ppd-unreadable)
wait_done "$id"
expect_failed "PPD unreadable" "$id" "Cannot read the printer's PPD file"
mv "$qppd" "$qppd.away"
id=$(submit_fault ppd-missing)
wait_done "$id"
expect_failed "PPD missing" "$id" "Cannot read the printer's PPD file"
mv "$qppd.away" "$qppd"
chmod 0640 "$qppd"

# Driver settings missing, then damaged: the job prints without its passwords, one message.
accounting=(-o "${key}JBAManageTypeListTicketKey=2" -o "${key}JBAUserIDListCtrlTicket=2"
  -o "${key}JBAUserIDTextEditTicket=fault-user" -o "${key}JBAUserPasswordTextEditTicket=X8kPANq/VnhpdRmR/1LOyA==")
for fault in missing damaged; do
  if [ $fault = missing ]; then mv "$conf" "$conf.away"; else echo "seed1 = 12" >"$conf"; fi
  id=$(submit_fault "settings-$fault" "${accounting[@]}")
  wait_done "$id"
  st=$(job_state "$id" | cut -f1)
  messages=$(grep -ac "^E .*\[Job $id\] .*driver settings file" "$cups/log/error_log" || true)
  if [ "$st" = completed ] && stream_complete "$id" && [ "$messages" -eq 1 ] &&
    ! grep -aq '@JOEP=[^"]' "$work/capture/$id.prn"; then
    pass "driver settings $fault: job $id printed without passwords, one message"
  else
    fail "driver settings $fault: job $id $st, $messages messages, complete: $(stream_complete "$id" && echo yes || echo no)"
  fi
  rm -f "$conf.away"
  write_settings
done

# The conversion filter crashing.
conversion crash
id=$(submit_fault conversion-crash)
wait_done "$id"
expect_failed "conversion filter crashing" "$id" "the conversion filter ended by signal 11"
conversion real

# A client that hangs up halfway through its upload: nothing printed, the scheduler goes on.
$helper hangup "$sock" fault
sleep 2
st=$(job_state name:hangup-job | cut -f1)
case "$st" in
none | canceled | aborted) ;;
*) fail "client hang-up: the half-sent job is $st" ;;
esac
id=$(submit_fault after-hangup)
wait_done "$id"
if [ "$(job_state "$id" | cut -f1)" = completed ] && stream_complete "$id"; then
  pass "client hang-up: half-sent job ${st}; the next job $id printed"
else
  fail "client hang-up: the next job $id $(job_state "$id")"
fi
kill -0 "$cupsd_pid" 2>/dev/null || fail "the scheduler is gone"

# Errors the faults did not cause.
tail -n +"$((load_lines + 1))" "$cups/log/error_log" | grep -a '^E ' |
  grep -av '\[Job [0-9]*\]' >"$work/other-errors" || true
if [ -s "$work/other-errors" ]; then
  fail "errors outside the faulted jobs:"
  head -5 "$work/other-errors"
fi

# ------------------------------------------------------------------------------- secrets
echo "== secrets"
if $helper secrets "$work" "$cups/log" "$cups/spool" "$cups/tmp" "$cups/cache" "$cups/state"; then
  pass "no password, passcode or seed in the logs or in a file others can read"
else
  fail "secrets exposed (above)"
fi

echo "== $([ $failures -eq 0 ] && echo passed || echo "$failures failed")"
[ "$failures" -eq 0 ]

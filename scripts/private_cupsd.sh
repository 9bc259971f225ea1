#!/usr/bin/env bash
# A private CUPS scheduler for tests and the demo, apart from the system's:
#   private_cupsd.sh start DIR FILTER     set up DIR and start cupsd on DIR/cups.sock
#   private_cupsd.sh queue DIR NAME PPD   add queue NAME on the PPD, printing to DIR/out/NAME.prn
#   private_cupsd.sh wait DIR NAME [SECS] wait until NAME has no pending job (default 90 s)
#   private_cupsd.sh stop DIR             stop the scheduler started in DIR
# DIR must be a fresh folder; everything lives inside it. Needs root: CUPS runs filters as lp
# and only from root-owned folders. CUPS clears the filters' environment; QZ_CUPSD_SETENV
# ("NAME=value" words) names variables to pass on, e.g. QZ_DRIVER_CONF=/path; QZ_CUPSD_CONF holds
# more cupsd.conf lines (e.g. "MaxJobs 0").
set -euo pipefail

cmd=${1:?command}
dir=${2:?folder}
sock="$dir/cups.sock"

case "$cmd" in
start)
  filter=${3:?filter program}
  [ "$(id -u)" -eq 0 ] || { echo "private_cupsd: needs root" >&2; exit 2; }
  chmod 0755 "$dir"
  mkdir -p "$dir"/{etc,spool,cache,state,log,out} "$dir/lib/filter"
  # Filters (run as lp) make their temporary files here.
  install -d -m 1770 -o root -g lp "$dir/tmp"
  # The system's filters, daemon helpers and backends, plus ours, in a ServerBin of its own.
  for f in /usr/lib/cups/filter/*; do ln -sf "$f" "$dir/lib/filter/"; done
  install -m 0755 "$filter" "$dir/lib/filter/QZACMMCFilter"
  ln -sfn /usr/lib/cups/daemon "$dir/lib/daemon"
  ln -sfn /usr/lib/cups/backend "$dir/lib/backend"
  ln -sfn /usr/lib/cups/notifier "$dir/lib/notifier"
  chown -R root:root "$dir/lib"
  chmod 0755 "$dir/lib" "$dir/lib/filter"
  chmod 0777 "$dir/out"
  cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
ServerBin $dir/lib
DataDir /usr/share/cups
RequestRoot $dir/spool
TempDir $dir/tmp
CacheDir $dir/cache
StateDir $dir/state
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice Yes
User lp
Group lp
SystemGroup root
CONF
  for pair in ${QZ_CUPSD_SETENV:-}; do
    echo "SetEnv ${pair%%=*} ${pair#*=}" >>"$dir/etc/cups-files.conf"
  done
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel debug
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  if [ -n "${QZ_CUPSD_CONF:-}" ]; then printf '%s\n' "$QZ_CUPSD_CONF" >>"$dir/etc/cupsd.conf"; fi
  setsid /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    >"$dir/log/cupsd.out" 2>&1 </dev/null &
  echo $! >"$dir/cupsd.pid"
  for _ in $(seq 1 100); do
    if lpstat -h "$sock" -r 2>/dev/null | grep -q "is running"; then exit 0; fi
    kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null || break
    sleep 0.2
  done
  echo "private_cupsd: cupsd did not come up; see $dir/log" >&2
  exit 1
  ;;
queue)
  name=${3:?queue name}
  ppd=${4:?PPD}
  lpadmin -h "$sock" -p "$name" -E -v "file://$dir/out/$name.prn" -P "$ppd" \
    -o printer-error-policy=abort-job
  ;;
wait)
  name=${3:?queue name}
  limit=${4:-90}
  for _ in $(seq 1 $((limit * 5))); do
    [ -z "$(lpstat -h "$sock" -o "$name" 2>/dev/null)" ] && exit 0
    sleep 0.2
  done
  echo "private_cupsd: jobs on $name still pending after ${limit}s" >&2
  exit 1
  ;;
stop)
  [ -f "$dir/cupsd.pid" ] || exit 0
  pid=$(cat "$dir/cupsd.pid")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$dir/cupsd.pid"; exit 0; }
    sleep 0.2
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$dir/cupsd.pid"
  ;;
*)
  echo "private_cupsd: unknown command $cmd" >&2
  exit 2
  ;;
esac

#!/usr/bin/env bash
# The packages on this machine, the way a user meets them: builds them (package.sh), installs
# them with apt-get, adds a queue on the system's CUPS with a file: device, prints a PDF and a
# text file, checks the job streams; for every model PPD that `lpinfo -m` lists, adds a queue,
# checks the panes a dialog offers on it (the installed bundles, loaded as qzprint loads them)
# against the model table of README.md and prints a job through it; then the Printer
# Application's package: its service (through systemd where systemd runs, else started the way
# its unit starts it), a printer added with `qz-printer-app add`, a job printed, the service
# restarted (the printer kept) and a job printed again, its web page changed only after an
# administrator's login; reinstalls (the settings file keeps its
# seeds), removes the queues, purges, and checks nothing of ours is left.
#
#   package_test.sh [--build-dir DIR]     DIR: passed to package.sh (reuse a finished build)
#   package_test.sh --debs DIR            the packages made in DIR already
#
# Needs root. It changes the system's CUPS (FileDevice, a queue, its own cupsd when none runs)
# and the driver settings file; it puts all of it back at the end, also when a check fails:
# /etc/cups, CUPS's spool, cache and logs, /etc/qz, packages it installed, the scheduler.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "package_test: needs root" >&2; exit 2; }
package_args=("$@")
build_dir=$top/build-package
# --debs DIR: the packages already made in DIR (package.sh is not run).
debs_dir=
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build_dir=$(realpath -m -- "${2:-}"); shift 2 || shift ;;
    --debs) debs_dir=$(realpath -- "${2:-}"); shift 2 || shift ;;
    *) shift ;;
  esac
done

queue=qztest
# cups-driverd names the PPDs of /usr/share/ppd by the LSB scheme.
ppd_name=lsb/usr/qz/qz-office-c30.ppd
out_dir=/var/spool/qz
out=$out_dir/out.prn
conf=/etc/qz/qzdriver.conf
our_packages=(qzdriver qzdriver-dialog qzdriver-printer-app)
app_unit=/lib/systemd/system/qz-printer-app.service
app_out=$out_dir/app.prn
app_pid=
sink_pid=
web_admin=
# The system scheduler, not a private one another test may be running.
export CUPS_SERVER=/run/cups/cups.sock
apt_get=(apt-get -y -q -o DPkg::Lock::Timeout=600)
export DEBIAN_FRONTEND=noninteractive

fail() {
  echo "package_test: FAIL: $*" >&2
  exit 1
}
step() { echo "== $*"; }

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -qv "not-installed"; }
for p in "${our_packages[@]}"; do
  if installed "$p"; then
    echo "package_test: $p is on this machine already; not touching it" >&2
    exit 2
  fi
done

if [ -z "$debs_dir" ]; then
  bash "$top/scripts/package.sh" "${package_args[@]}"
  debs_dir=$top/build-package
fi
mapfile -t debs < <(ls "$debs_dir"/*.deb)
[ ${#debs[@]} -gt 0 ] || fail "no packages in $debs_dir"

# ---- what we change, and how it is put back
state=$(mktemp -d /tmp/qz-package-test-XXXXXX)
saved_dirs=(etc/cups var/spool/cups var/cache/cups var/log/cups)
cupsd_pid=
cups_was_running=0
made_out_dir=0
cups_touched=0
keep_state=0
made_qz_dir=0
extra_packages=()
model_queues=()
scheduler_up() { lpstat -r 2>/dev/null | grep -q "is running"; }

start_cupsd() {
  mkdir -p /run/cups
  setsid /usr/sbin/cupsd -f >"$state/cupsd.out" 2>&1 </dev/null &
  cupsd_pid=$!
  for _ in $(seq 1 100); do
    scheduler_up && return 0
    kill -0 "$cupsd_pid" 2>/dev/null || break
    sleep 0.2
  done
  cat "$state/cupsd.out" >&2
  fail "the system cupsd did not start"
}
stop_cupsd() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$cupsd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$cupsd_pid" 2>/dev/null || true
    wait "$cupsd_pid" 2>/dev/null || true
    cupsd_pid=
  fi
}
# The pid of a running system cupsd: the one listening on the system's socket.
system_cupsd_pid() {
  ss -xlpn 2>/dev/null | grep -F "/run/cups/cups.sock " | grep -o 'pid=[0-9]*' | head -1 | cut -d= -f2
}
stop_system_cups() {
  if [ -d /run/systemd/system ]; then
    systemctl stop cups.service cups.socket cups.path 2>/dev/null || true
    return
  fi
  local pid
  pid=$(system_cupsd_pid)
  [ -n "$pid" ] || fail "cannot tell which process is the system cupsd"
  kill "$pid"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.1; done
  fail "the system cupsd did not stop"
}
start_system_cups() {
  if [ -d /run/systemd/system ]; then
    systemctl start cups.service
  else
    /usr/sbin/cupsd
  fi
}

# The Printer Application's service: systemd's where it runs, else the unit's command line.
systemd_runs() { [ -d /run/systemd/system ]; }
start_app() {
  if systemd_runs; then
    systemctl start qz-printer-app.service
  else
    local exec_start
    exec_start=$(sed -n 's/^ExecStart=//p' "$app_unit")
    install -d -m 0700 /var/lib/qz-printer-app
    # shellcheck disable=SC2086 # the unit's command line, split as systemd splits it
    (umask 0077 && exec setsid $exec_start) >"$state/app.out" 2>&1 </dev/null &
    app_pid=$!
  fi
  for _ in $(seq 1 100); do
    [ -S /run/qz-printer-app.sock ] && qz-printer-app status >/dev/null 2>&1 && return 0
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then break; fi
    sleep 0.2
  done
  cat "$state/app.out" >&2 2>/dev/null
  fail "qz-printer-app server did not start"
}
stop_app() {
  if systemd_runs; then
    systemctl stop qz-printer-app.service 2>/dev/null || true
  elif [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 1 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
  fi
}

restore() {
  local status=$?
  set +e
  trap - EXIT INT TERM
  echo "== restoring the system"
  stop_app
  [ -z "$web_admin" ] || userdel -r "$web_admin" >/dev/null 2>&1
  [ -z "$sink_pid" ] || kill "$sink_pid" 2>/dev/null
  if scheduler_up; then
    local q
    for q in "$queue" "${model_queues[@]}"; do
      cancel -a "$q" 2>/dev/null
      lpadmin -x "$q" 2>/dev/null
    done
  fi
  local p present=()
  for p in "${our_packages[@]}"; do
    if installed "$p"; then present+=("$p"); fi
  done
  [ ${#present[@]} -eq 0 ] || "${apt_get[@]}" purge "${present[@]}" >/dev/null
  [ ${#extra_packages[@]} -eq 0 ] || "${apt_get[@]}" purge "${extra_packages[@]}" >/dev/null
  # The scheduler's state: stop ours, put its folders back, start the system's again if it ran.
  stop_cupsd
  if [ "$cups_touched" -eq 1 ]; then
    if [ -f "$state/cups.tar" ] && mkdir "$state/restore" &&
      tar -C "$state/restore" -xpf "$state/cups.tar"; then
      local d
      for d in "${saved_dirs[@]}"; do
        [ -d "$state/restore/$d" ] || continue
        rm -rf "/${d:?}" && cp -a "$state/restore/$d" "/$d"
      done
    else
      echo "package_test: could not put /etc/cups back; its copy is in $state/cups.tar" >&2
      keep_state=1
    fi
    [ "$cups_was_running" -eq 0 ] || start_system_cups
  fi
  # The settings file of the machine, and our folders.
  if [ -e "$state/qzdriver.conf" ]; then
    mkdir -p "$(dirname "$conf")"
    cp -a "$state/qzdriver.conf" "$conf"
  elif [ "$made_qz_dir" -eq 1 ]; then
    rm -f "$conf"
    rmdir /etc/qz 2>/dev/null
  fi
  if [ "$made_out_dir" -eq 1 ]; then
    rm -rf "$out_dir"
  else
    rm -f "$out"
  fi
  [ "$keep_state" -eq 1 ] || rm -rf "$state"
  if [ "$status" -eq 0 ]; then echo "package_test: PASS"; else echo "package_test: FAIL ($status)"; fi
  exit "$status"
}
trap restore EXIT
trap 'exit 130' INT TERM

step "saving the system's CUPS state and driver settings"
if scheduler_up; then cups_was_running=1; fi
if [ "$cups_was_running" -eq 1 ]; then
  if lpstat -p "$queue" >/dev/null 2>&1; then fail "a queue $queue exists already"; fi
fi
tar -C / -cpf "$state/cups.tar" "${saved_dirs[@]}" 2>/dev/null ||
  tar -C / -cpf "$state/cups.tar" etc/cups
if [ -e "$conf" ] || [ -L "$conf" ]; then
  cp -a "$conf" "$state/qzdriver.conf"
  rm -f "$conf"
fi
[ -d /etc/qz ] || made_qz_dir=1
[ -d "$out_dir" ] || made_out_dir=1

step "install: apt-get install ${debs[*]##*/}"
mapfile -t extra_packages < <("${apt_get[@]}" -s install "${debs[@]}" | awk '/^Inst /{print $2}' |
  grep -vxF -e qzdriver -e qzdriver-dialog -e qzdriver-printer-app || true)
[ ${#extra_packages[@]} -eq 0 ] || echo "   also installs ${extra_packages[*]} (removed again at the end)"
"${apt_get[@]}" install "${debs[@]}" >"$state/apt.log" 2>&1 || { cat "$state/apt.log" >&2; fail "apt-get install"; }

filter=/usr/lib/cups/filter/QZACMMCFilter
[ -x "$filter" ] || fail "no filter at $filter"
[ "$(stat -c '%a %U %G' "$filter")" = "755 root root" ] ||
  fail "filter is $(stat -c '%a %U %G' "$filter"), CUPS wants 755 root root"
for ppd in /usr/share/ppd/qz/*.ppd; do
  cupstestppd -q "$ppd" || { cupstestppd "$ppd"; fail "cupstestppd $ppd"; }
done
# Every installed module and program finds the platform library in its private folder.
while IFS= read -r -d '' elf; do
  if ldd "$elf" | grep -q "not found"; then ldd "$elf"; fail "$elf misses a library"; fi
done < <(find /usr/lib/qz /usr/lib/*/qz /usr/bin/qzprint -type f \( -name '*.so' -o -name qzprint \) -print0 2>/dev/null)
if ls /usr/lib/*/libqz_platform* /usr/lib/libqz_platform* >/dev/null 2>&1; then
  fail "the platform library is in the public library path"
fi

step "driver settings: made by postinst, device key set with qz-driver-settings"
[ -f "$conf" ] || fail "postinst made no $conf"
[ "$(stat -c '%a %U' "$conf")" = "644 root" ] || fail "$conf is $(stat -c '%a %U' "$conf")"
seeds() { grep -E '^seed[123] = ' "$conf"; }
[ "$(seeds | wc -l)" -eq 3 ] || fail "$conf has no three seeds"
seeds_before=$(seeds)
qz-driver-settings --device-key Qzts
grep -qx 'xspkey = Qzts' "$conf" || fail "device key not set"
[ "$(seeds)" = "$seeds_before" ] || fail "setting the device key changed the seeds"
if qz-driver-settings --device-key Q2 2>/dev/null; then fail "a bad device key was taken"; fi

step "queue: the system's cupsd with file: devices allowed for this test"
cups_touched=1
if [ "$cups_was_running" -eq 1 ]; then stop_system_cups; fi
echo "FileDevice Yes" >>/etc/cups/cups-files.conf
start_cupsd
install -d -m 0755 "$out_dir"
lpinfo -m | grep -q "^$ppd_name " || fail "lpinfo -m does not list $ppd_name"
lpadmin -p "$queue" -E -v "file://$out" -m "$ppd_name"

work="$state/work"
mkdir -p "$work"
chmod 0755 "$state" "$work"
cat >"$work/raw.pdf" <<'PDF'
%PDF-1.4
1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj
2 0 obj << /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >> endobj
3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R
  /Resources << /Font << /F1 7 0 R >> >> >> endobj
4 0 obj << /Length 46 >> stream
BT /F1 24 Tf 72 760 Td (Package test, 1) Tj ET
endstream endobj
5 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R
  /Resources << /Font << /F1 7 0 R >> >> >> endobj
6 0 obj << /Length 46 >> stream
BT /F1 24 Tf 72 760 Td (Package test, 2) Tj ET
endstream endobj
7 0 obj << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> endobj
trailer << /Size 8 /Root 1 0 R >>
%%EOF
PDF
qpdf --warning-exit-0 "$work/raw.pdf" "$work/two-pages.pdf" 2>/dev/null
printf 'A plain text job through the installed driver.\n' >"$work/note.txt"
chmod 0644 "$work"/*

# Prints FILE on the queue, waits for the job to finish, checks the job stream it left: PJL
# header, job ticket, a PDF of PAGES pages, PJL trailer.
print_and_check() {
  local file=$1 pages=$2 queue=${3:-$queue} job
  rm -f "$out"
  job=$(lp -d "$queue" -t "package test" "$file" | grep -o "$queue-[0-9]*")
  [ -n "$job" ] || fail "lp gave no job for $file"
  for _ in $(seq 1 240); do
    lpstat -W completed -o "$queue" | grep -q "^$job " && break
    if lpstat -p "$queue" | grep -q disabled; then
      grep -a "\[Job ${job##*-}\]" /var/log/cups/error_log | tail -20 >&2
      fail "the queue stopped on $file: $(lpstat -p "$queue" -l | tail -n +2)"
    fi
    sleep 0.5
  done
  lpstat -W completed -o "$queue" | grep -q "^$job " || fail "job $job did not complete"
  [ -s "$out" ] || fail "job $job left no stream"
  check_stream "$out" "$job" "$pages"
}
# The job stream in FILE: PJL header, job ticket, a PDF of PAGES pages, PJL trailer.
check_stream() {
  local out=$1 job=$2 pages=$3
  local uel=$'\x1b%-12345X'
  [ "$(head -c 13 "$out")" = "${uel}@PJL" ] || fail "job $job: stream does not start with the PJL header"
  grep -aq "^@PJL JOB" "$out" || fail "job $job: no @PJL JOB in the header"
  local ticket_at ticket_end pdf_at trailer_at
  ticket_at=$(grep -abo '<?xml' "$out" | head -1 | cut -d: -f1)
  ticket_end=$(grep -abo '</PwgPrintJobTicket>' "$out" | head -1 | cut -d: -f1)
  pdf_at=$(grep -abo '%PDF-' "$out" | head -1 | cut -d: -f1)
  trailer_at=$(grep -abo "${uel}@PJL COMMENT KVJOBINFO" "$out" | tail -1 | cut -d: -f1)
  [ -n "$ticket_at" ] && [ -n "$ticket_end" ] && [ -n "$pdf_at" ] && [ -n "$trailer_at" ] ||
    fail "job $job: stream lacks a part (ticket ${ticket_at:-none}, PDF ${pdf_at:-none}, trailer ${trailer_at:-none})"
  [ "$ticket_at" -lt "$ticket_end" ] && [ "$ticket_end" -lt "$pdf_at" ] &&
    [ "$pdf_at" -lt "$trailer_at" ] || fail "job $job: stream parts out of order"
  tail -c +$((trailer_at + 1)) "$out" | grep -aq "^@PJL EOJ" || fail "job $job: trailer without @PJL EOJ"
  head -c "$trailer_at" "$out" | tail -c +$((pdf_at + 1)) >"$work/doc.pdf"
  qpdf --check "$work/doc.pdf" >/dev/null 2>&1 || fail "job $job: the document is not a sound PDF"
  local n
  n=$(qpdf --show-npages "$work/doc.pdf")
  [ "$n" -eq "$pages" ] || fail "job $job: $n pages, expected $pages"
  echo "   $job: $(stat -c %s "$out") bytes: PJL header, ticket, PDF of $n pages, trailer"
}
step "print a PDF and a text file"
print_and_check "$work/two-pages.pdf" 2
print_and_check "$work/note.txt" 1

# The model table of README.md: "| NickName | `file.ppd` | panes | finishing |"; prints
# "file.ppd<TAB>panes" for each model.
readme_models() {
  awk -F'|' '$3 ~ /`qz-[a-z0-9-]*\.ppd`/ {
      file = $3; gsub(/[ `]/, "", file)
      panes = $4; gsub(/^ +| +$/, "", panes)
      print file "\t" panes
    }' "$top/README.md"
}
step "every model: a queue, the panes a dialog offers on it, one job"
list_panes=$build_dir/host/tests/qz_list_panes
[ -x "$list_panes" ] || fail "no $list_panes: the package test needs a full build (--build-dir)"
plugin_dir=/usr/lib/qz/plugins
platform_lib=$(find /usr/lib -path '*/qz/libqz_platform.so*' -print -quit)
[ -n "$platform_lib" ] || fail "no installed platform library"
mapfile -t table < <(readme_models)
[ ${#table[@]} -gt 0 ] || fail "README.md has no model table"
mapfile -t listed < <(lpinfo -m | awk '$1 ~ /^lsb\/usr\/qz\/.*\.ppd$/ {print $1}' | sort)
mapfile -t installed_ppds < <(cd /usr/share/ppd/qz && ls -1 ./*.ppd | sed 's|^\./|lsb/usr/qz/|' | sort)
[ "${listed[*]}" = "${installed_ppds[*]}" ] ||
  fail "lpinfo -m lists ${listed[*]}; installed are ${installed_ppds[*]}"
[ ${#listed[@]} -eq ${#table[@]} ] ||
  fail "${#listed[@]} installed models, ${#table[@]} in the README table"
for cache in $(grep -h '^\*QZXCDFSetting:' /usr/share/ppd/qz/*.ppd | cut -d'"' -f2); do
  [ -s "$cache" ] || fail "a model names the cache file $cache, which is not installed"
done
for row in "${table[@]}"; do
  file=${row%%$'\t'*}
  want=${row#*$'\t'}
  ppd=lsb/usr/qz/$file
  printf '%s\n' "${listed[@]}" | grep -qxF "$ppd" || fail "the README's $file is not in lpinfo -m"
  model_queue=qzmodel-${file%.ppd}
  model_queues+=("$model_queue")
  lpadmin -p "$model_queue" -E -v "file://$out" -m "$ppd"
  # The queue's own copy of the PPD, as a dialog fetches it; the installed platform library
  # for both the host and the installed bundles.
  got=$(LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE= LD_LIBRARY_PATH=${platform_lib%/*} "$list_panes" "/etc/cups/ppd/$model_queue.ppd" "$plugin_dir" |
    paste -sd, - | sed 's/,/, /g')
  [ -n "$got" ] || got="none"
  [ "$got" = "$want" ] || fail "$file: the dialog offers \"$got\", the README says \"$want\""
  echo "   $file: panes $got"
  print_and_check "$work/two-pages.pdf" 2 "$model_queue"
  lpadmin -x "$model_queue"
done

step "Printer Application: the service, a printer added, a job, a restart, a job"
[ -x /usr/bin/qz-printer-app ] || fail "no /usr/bin/qz-printer-app"
if ldd /usr/bin/qz-printer-app | grep -q "not found"; then fail "qz-printer-app misses a library"; fi
[ -f "$app_unit" ] || fail "no unit $app_unit"
[ -f /usr/share/man/man1/qz-printer-app.1.gz ] || fail "no manual page"
if command -v systemd-analyze >/dev/null; then
  # Only what it says of our unit: without systemd as PID 1 it also reports the machine's.
  verify=$(systemd-analyze verify "$app_unit" 2>&1 || true)
  if grep -F "qz-printer-app" <<<"$verify" | grep -v "Failed to .*bus\|connect" | grep -q .; then
    echo "$verify" >&2
    fail "systemd-analyze verify finds faults in the unit"
  fi
  echo "   systemd-analyze verify: no faults in the unit"
fi
if systemd_runs; then
  systemctl is-enabled qz-printer-app.service >/dev/null || fail "the service is not enabled"
  systemctl is-active qz-printer-app.service >/dev/null || fail "the service did not start"
else
  echo "   systemd is not PID 1 here: the unit's ExecStart is run by hand"
  start_app
fi
# The printer: a socket:// sink on 127.0.0.1 that writes each connection's bytes to $app_out
# (PAPPL has no file: device); at most ten jobs, gone after ten minutes.
python3 - "$app_out" "$state/sink.port" <<'PY' >"$state/sink.out" 2>&1 &
import os, socket, sys
out, port_file = sys.argv[1], sys.argv[2]
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(1)
server.settimeout(600)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.getsockname()[1]))
os.rename(port_file + ".tmp", port_file)
for _ in range(10):
    conn, _ = server.accept()
    with conn, open(out + ".part", "wb") as f:
        while data := conn.recv(65536):
            f.write(data)
    os.rename(out + ".part", out)
PY
sink_pid=$!
for _ in $(seq 1 50); do [ -s "$state/sink.port" ] && break; sleep 0.1; done
[ -s "$state/sink.port" ] || fail "the socket sink did not start"
qz-printer-app add -d qzapp -v "socket://127.0.0.1:$(cat "$state/sink.port")" -m qz-office-c30 ||
  fail "qz-printer-app add"
# Waits until the job stream in $app_out is whole, then checks it.
app_print() {
  local label=$1 job
  rm -f "$app_out"
  job=$(qz-printer-app submit -d qzapp "$work/two-pages.pdf") || fail "submit ($label)"
  for _ in $(seq 1 240); do
    [ -s "$app_out" ] && break
    sleep 0.5
  done
  [ -s "$app_out" ] || fail "the application's job left no stream ($label)"
  check_stream "$app_out" "app-$label-$job" 2
}
app_print first

step "Printer Application: its web pages; changes only after an administrator's login"
# The TCP port the server listens on (PAPPL takes the first free one from 8000).
app_port=$(python3 - <<'PY'
import glob, os
inodes = set()
for comm in glob.glob("/proc/[0-9]*/comm"):
    try:
        if open(comm).read().strip() != "qz-printer-app":
            continue
        fds = os.path.dirname(comm) + "/fd"
        for fd in os.listdir(fds):
            link = os.readlink(fds + "/" + fd)
            if link.startswith("socket:["):
                inodes.add(link[8:-1])
    except OSError:
        pass
for table in ("/proc/net/tcp", "/proc/net/tcp6"):
    for line in open(table).readlines()[1:]:
        f = line.split()
        if f[3] == "0A" and f[9] in inodes:
            print(int(f[1].rsplit(":", 1)[1], 16))
            raise SystemExit
PY
)
[ -n "$app_port" ] || fail "no TCP port of qz-printer-app"
web_admin=qzpkg$RANDOM
web_password=$(head -c 18 /dev/urandom | base64)
useradd -M -s /usr/sbin/nologin -G lpadmin "$web_admin"
printf '%s:%s\n' "$web_admin" "$web_password" | chpasswd
# HTTP status of a page: GET, or POST of the page's own form with a device key.
web_status() {
  WEB_USER=${3:-} WEB_PASSWORD=${4:-} python3 - "http://localhost:$app_port$1" "$2" <<'PY'
import base64, os, re, sys, urllib.error, urllib.request
url, method = sys.argv[1], sys.argv[2]
headers = {}
if os.environ["WEB_USER"]:
    pair = (os.environ["WEB_USER"] + ":" + os.environ["WEB_PASSWORD"]).encode()
    headers["Authorization"] = "Basic " + base64.b64encode(pair).decode()
def fetch(data=None):
    request = urllib.request.Request(url, data=data, headers=headers)
    try:
        with urllib.request.urlopen(request, timeout=30) as answer:
            return answer.status, answer.read().decode()
    except urllib.error.HTTPError as error:
        return error.code, ""
status, page = fetch()
if method == "POST" and status == 200:
    token = re.search(r'name="session" value="([^"]*)"', page).group(1)
    status, page = fetch(f"session={token}&device-key=QzPk".encode())
    if "Changes saved." not in page:
        status = 500
print(status)
PY
}
[ "$(web_status /qzapp/ GET)" = 200 ] || fail "the printer's status page is not open to all"
[ "$(web_status /qzapp/driver GET)" = 401 ] || fail "Driver settings without a login"
[ "$(web_status /qzapp/driver GET "$web_admin" wrong)" = 401 ] || fail "a wrong password was taken"
[ "$(web_status /qzapp/driver POST "$web_admin" "$web_password")" = 200 ] ||
  fail "the administrator could not change the Driver settings"
grep -Eq "^[0-9]+ xspkey QzPk$" /var/lib/qz-printer-app/qz-printer-app.driver ||
  { ls -la /var/lib/qz-printer-app >&2; fail "the device key was not kept"; }
[ "$(stat -c %a /var/lib/qz-printer-app/qz-printer-app.driver)" = 600 ] ||
  fail "the driver settings are not the owner's only"
userdel -r "$web_admin" >/dev/null 2>&1 || true
web_admin=
step "Printer Application: restart; the printer is kept"
if systemd_runs; then systemctl restart qz-printer-app.service; else stop_app; start_app; fi
qz-printer-app printers | grep -qx qzapp || fail "the printer is gone after the restart"
app_print "after-restart"
stop_app
kill "$sink_pid" 2>/dev/null || true
wait "$sink_pid" 2>/dev/null || true
sink_pid=

step "reinstall: the settings file keeps its seeds and device key"
sum_before=$(sha256sum "$conf")
"${apt_get[@]}" install --reinstall "${debs[@]}" >"$state/apt.log" 2>&1 || { cat "$state/apt.log" >&2; fail "reinstall"; }
[ "$(sha256sum "$conf")" = "$sum_before" ] || fail "reinstalling changed $conf"

step "remove the queue, purge the packages"
lpadmin -x "$queue"
scheduler_up || fail "CUPS stopped when the queue was removed"
mapfile -t names < <(for d in "${debs[@]}"; do dpkg-deb -f "$d" Package; done)
"${apt_get[@]}" purge "${names[@]}" >"$state/apt.log" 2>&1 || { cat "$state/apt.log" >&2; fail "purge"; }
for p in "${names[@]}"; do
  if installed "$p"; then fail "$p still known to dpkg after purge"; fi
done
left=()
for path in "$filter" /usr/share/ppd/qz /usr/lib/qz /usr/lib/*/qz /usr/sbin/qz-driver-settings \
  /usr/bin/qzprint /usr/share/applications/qzprint.desktop \
  /usr/share/applications/qzprint-preferences.desktop /usr/share/doc/qzdriver \
  /usr/share/doc/qzdriver-dialog "$conf" /etc/qz /usr/bin/qz-printer-app "$app_unit" \
  /usr/share/doc/qzdriver-printer-app /var/lib/qz-printer-app /var/spool/qz-printer-app \
  /etc/pam.d/qz-printer-app \
  /etc/systemd/system/multi-user.target.wants/qz-printer-app.service; do
  if [ -e "$path" ]; then left+=("$path"); fi
done
[ ${#left[@]} -eq 0 ] || fail "left after purge: ${left[*]}"
scheduler_up || fail "CUPS is not running after the purge"
if lpinfo -m | grep -q "^lsb/usr/qz/"; then fail "lpinfo -m still lists our PPDs"; fi
echo "   nothing of ours is left; CUPS runs"

#!/usr/bin/env bash
# Renders every pane and sheet of the project with the Qt backend into docs/screenshots/*.png
# (offscreen: no display needed). The demonstration pane and its sheet come from the Qt run of
# its whole life; a plug-in bundle's panes and sheets are listed in PANES below.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
out=$top/docs/screenshots
export QT_QPA_PLATFORM=offscreen

# One line per plug-in bundle: picture name, bundle folder (relative to the build folder), PPD
# (relative to the tree; may be empty), locale (default C.UTF-8, English texts).
PANES=(
  "features features/Features.plugin resources/tests/ppd/qz-office-c75f.ppd"
  "features-ja features/Features.plugin resources/tests/ppd/qz-office-c75f.ppd ja_JP.UTF-8"
  "account account/Account.plugin resources/tests/ppd/qz-account-c40.ppd"
  "account-ja account/Account.plugin resources/tests/ppd/qz-account-c40j.ppd ja_JP.UTF-8"
)

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target controlkit_qt_tests qz_pane_screenshots \
  qzprint_screenshots QZACMMCFilter qz-printer-app-capture
mkdir -p "$out"

QZ_SCREENSHOT_DIR=$out "$build/controlkit/tests/qt/controlkit_qt_tests" \
  --gtest_filter='Backends/PaneParity.DemoPaneWholeLife/Qt' --gtest_brief=1

[ ${#PANES[@]} -eq 0 ] || cmake --build "$build" -j "$(nproc)"
for entry in "${PANES[@]}"; do
  read -r name bundle ppd locale <<<"$entry"
  LC_ALL=${locale:-C.UTF-8} "$build/tools/qz_pane_screenshots" "$out" "$name" "$build/$bundle" \
    ${ppd:+"$top/$ppd"}
done

# The print dialog (qzprint) on queues of a private scheduler, one set of pictures per queue:
# picture name, queue, PPD, locale (default C.UTF-8, English texts). The scheduler needs root;
# without it these pictures are kept.
DIALOGS=(
  "dialog-features office-c75f resources/tests/ppd/qz-office-c75f.ppd"
  "dialog-account account-c40 resources/tests/ppd/qz-account-c40.ppd"
  "dialog-account-ja account-c40j resources/tests/ppd/qz-account-c40j.ppd ja_JP.UTF-8"
)
# The window in the states a user meets (qzprint_screenshots --state): picture name, state,
# server ("main" the private scheduler, "tcp" the same over its loopback port, "empty" one
# without queues, "gone" one that is not there), queue, document ("large": 8 MB).
STATES=(
  "dialog-preferences preferences main office-c75f report"
  "dialog-unreachable open gone office report"
  "dialog-unknown-queue open main office report"
  "dialog-no-printers open empty - report"
  "dialog-stopped open main stopped report"
  "dialog-driverless open main shared report"
  "dialog-refused-ppd open tcp unreadable report"
  "dialog-progress progress main plain large"
  "dialog-secure secure main office-c75f report"
)
if [ "$(id -u)" -eq 0 ]; then
  work=$(mktemp -d /tmp/qz-shots-XXXXXX)
  trap 'bash "$top/scripts/private_cupsd.sh" stop "$work/cups"; bash "$top/scripts/private_cupsd.sh" stop "$work/empty"; rm -rf "$work"' EXIT
  mkdir "$work/cups" "$work/empty" "$work/home"
  # A loopback port as well: a queue there stands for an IPP printer.
  port=
  for p in $(shuf -i 20000-60000 -n 50); do
    if ! (echo >"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
  done
  QZ_CUPSD_CONF="Listen 127.0.0.1:$port" \
    bash "$top/scripts/private_cupsd.sh" start "$work/cups" "$build/filter/QZACMMCFilter"
  bash "$top/scripts/private_cupsd.sh" start "$work/empty" "$build/filter/QZACMMCFilter"
  for entry in "${DIALOGS[@]}"; do
    read -r name queue ppd _ <<<"$entry"
    bash "$top/scripts/private_cupsd.sh" queue "$work/cups" "$queue" "$top/$ppd" 2>/dev/null
  done
  printf 'A page to print\n' >"$work/report.txt"
  for entry in "${DIALOGS[@]}"; do
    read -r name queue ppd locale <<<"$entry"
    LC_ALL=${locale:-C.UTF-8} HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
      CUPS_SERVER="$work/cups/cups.sock" \
      QZ_PLUGIN_PATH="$build/features/Features.plugin:$build/account/Account.plugin" \
      "$build/tools/qzprint_screenshots" "$out" "$name" "$work/report.txt" "$queue"
  done

  sock=$work/cups/cups.sock
  lpadmin -h "$sock" -p shared -E -v "ipp://127.0.0.1:$port/printers/office-c75f"
  for q in stopped plain; do lpadmin -h "$sock" -p "$q" -E -v file:/dev/null; done
  cupsdisable -h "$sock" -r "Out of toner" stopped
  bash "$top/scripts/private_cupsd.sh" queue "$work/cups" unreadable \
    "$top/resources/tests/ppd/qz-office-c75f.ppd" 2>/dev/null
  # A server may hand out any file as a PPD.
  printf '*PPD-Adobe: "4.3"\nnot a PPD line\n' >"$work/cups/etc/ppd/unreadable.ppd"
  head -c 8388608 /dev/zero | tr '\0' 'x' >"$work/large.txt"
  for entry in "${STATES[@]}"; do
    read -r name state server queue document <<<"$entry"
    case $server in
    main) server=$sock ;;
    tcp) server=127.0.0.1:$port ;;
    empty) server=$work/empty/cups.sock ;;
    gone) server=$work/gone.sock ;;
    esac
    [ "$queue" = - ] && queue=
    for locale in C.UTF-8 ja_JP.UTF-8; do
      suffix=
      [ "$locale" = C.UTF-8 ] || suffix=-ja
      LC_ALL=$locale HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        CUPS_SERVER="$server" \
        QZ_PLUGIN_PATH="$build/features/Features.plugin:$build/account/Account.plugin" \
        "$build/tools/qzprint_screenshots" "$out" "$name$suffix" --state "$state" \
        "$work/$document.txt" ${queue:+"$queue"}
    done
  done
else
  echo "screenshots: the print dialog's pictures need root (a private cupsd); kept as they are"
fi
# GTK's own print dialog on a model's queue, open on the tab with the PIN row (root, Xvfb, GTK 3
# for Debian's Python); drawn by the test that prints through it.
if [ "$(id -u)" -eq 0 ]; then
  /usr/bin/python3 "$top/filter/tests/gtk_print_dialog_test.py" --filter "$build/filter/QZACMMCFilter" \
    --source "$top" --screenshot "$out/gtk-print-dialog-secure-print.png" >/dev/null ||
    echo "screenshots: GTK's print dialog was not drawn; its picture is kept"
fi
# The Printer Application's web pages (home, a printer, its "Driver settings"), drawn by the
# browser test as it works them (root: it makes throwaway accounts; Chromium headless).
if [ "$(id -u)" -eq 0 ]; then
  QZ_SCREENSHOT_DIR=$out /usr/bin/python3 "$top/printerapp/tests/web_test.py" \
    --app "$build/printerapp/tests/qz-printer-app-capture" \
    --filter "$build/filter/QZACMMCFilter" --source "$top" >/dev/null ||
    echo "screenshots: the Printer Application's web test failed; check its pictures"
fi
ls -1 "$out"

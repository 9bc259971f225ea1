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
cmake --build "$build" -j "$(nproc)" --target qt_backend_tests qz_pane_screenshots \
  qzprint_screenshots QZACMMCFilter
mkdir -p "$out"

QZ_SCREENSHOT_DIR=$out "$build/platform/qt/tests/qt_backend_tests" \
  --gtest_filter='Backends/PaneParity.DemoPaneWholeLife/Qt' --gtest_brief=1

[ ${#PANES[@]} -eq 0 ] || cmake --build "$build" -j "$(nproc)"
for entry in "${PANES[@]}"; do
  read -r name bundle ppd locale <<<"$entry"
  LC_ALL=${locale:-C.UTF-8} "$build/platform/qt/qz_pane_screenshots" "$out" "$name" "$build/$bundle" \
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
if [ "$(id -u)" -eq 0 ]; then
  work=$(mktemp -d /tmp/qz-shots-XXXXXX)
  trap 'bash "$top/scripts/private_cupsd.sh" stop "$work/cups"; rm -rf "$work"' EXIT
  mkdir "$work/cups" "$work/home"
  bash "$top/scripts/private_cupsd.sh" start "$work/cups" "$build/filter/QZACMMCFilter"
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
      "$build/qzprint/qzprint_screenshots" "$out" "$name" "$work/report.txt" "$queue"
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
ls -1 "$out"

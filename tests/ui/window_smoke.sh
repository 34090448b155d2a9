#!/bin/sh
# window_smoke.sh WINE_RUN PROGRAM UI_DRIVER MAKE_SAMPLE WORK: the shipped window
# program the way a user first meets it, as a process of its own: started in a
# folder of two old data files, "Zurück" for the list, the second entry
# (quirnel.qnl, after archiv2019.qnl) selected and converted, 300 records; a
# screenshot of the result goes to WORK/window.png; then closed by its frame.
# The window tests check each step closely; this one shows the whole program
# runs, for the builds that run no more than a few tests (under emulation).
set -eu
wine_run=$1 program=$2 driver=$3 make_sample=$4 work=$5
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$wine_run" "$make_sample" 300 quirnel.qnl 7
"$wine_run" "$make_sample" 40 archiv2019.qnl 3

fail() {
  echo "window_smoke: $*" >&2
  exit 1
}
"$wine_run" "$program" </dev/null >program.log 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
drive() { "$wine_run" "$driver" "$@" </dev/null >>driver.log 2>&1; }

drive wait || fail "no window"
drive toggle || fail "no button Zurück"
drive select 1 || fail "no list"
drive text quirnel.qnl || fail "quirnel.qnl not selected: the list is not archiv2019.qnl, quirnel.qnl"
drive convert || fail "no button Konvertieren"
drive text "Datei wurde konvertiert" || fail "the run did not end converted"
import -window root window.png
drive close || fail "the window did not take the close"
for i in $(seq 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "the program did not end"
wait $pid || fail "the program ended with $?"

size() { wc -c <"$1"; }
[ "$(size quirnel.qnl)" -eq $((300 * 11824)) ] || fail "quirnel.qnl has $(size quirnel.qnl) bytes"
[ "$(size quirnel.qnb)" -eq $((300 * 184)) ] || fail "quirnel.qnb has $(size quirnel.qnb) bytes"
[ "$(size archiv2019.qnl)" -eq $((40 * 184)) ] || fail "archiv2019.qnl changed"
# A picture of the window, not an empty screen.
colours=$(identify -format %k window.png)
[ "$colours" -gt 16 ] || fail "the screenshot has $colours colours"
echo "converted 300 records; screenshot: $work/window.png"

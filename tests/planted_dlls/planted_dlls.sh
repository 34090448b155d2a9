#!/usr/bin/env bash
# planted_dlls.sh WINE_RUN PROGRAM PLANTED MAKE_SAMPLE UI_DRIVER WORK: copies
# PROGRAM into a data folder beside the DLLs in PLANTED, each of which leaves
# NAME.dll.loaded beside itself when loaded, tells Wine to prefer them to its
# own, and converts there: qnlconv.exe from the command line, the window
# program driven by UI_DRIVER. Fails when any planted DLL ran.
# PROGRAM fallback_probe.exe: the same for the way without
# SetDefaultDllDirectories (Windows 7 without KB2533623), once without it, when
# planted DLLs must run, and once with it, when none may.
set -euo pipefail
wine_run=$1 program=$2 planted=$3 make_sample=$4 ui_driver=$5 work=$6
name=$(basename "$program")
dir=$work/${name%.exe}
rm -rf "$dir"
mkdir -p "$dir"
cp "$planted"/*.dll "$program" "$dir/"
cd "$dir"
"$wine_run" "$make_sample" 300 quirnel.qnl >/dev/null

# Windows looks in the program's folder first for what is no known DLL; Wine
# does so for the names it is told to load native first.
names=$(cd "$planted" && ls *.dll | sed 's/\.dll$//' | paste -sd, -)
overrides="$names=n,b;mscoree,mshtml="

loaded() { ls "$dir" | sed -n 's/\.loaded$//p' | tr '\n' ' '; }
fail() {
  echo "$name: $*; loaded from its folder: $(loaded)" >&2
  exit 1
}

case $name in
  fallback_probe.exe)
    # Known DLLs on every Windows, or taken from the side-by-side store by the
    # programs' manifest: never looked for in the program's folder there.
    rm -f shell32.dll ole32.dll comctl32.dll
    WINEDLLOVERRIDES=$overrides "$wine_run" "./$name" without >/dev/null 2>&1 || true
    [ -n "$(loaded)" ] || fail "without: no planted DLL ran, so the test shows nothing"
    echo "$name without: $(loaded)"
    rm -f ./*.loaded
    WINEDLLOVERRIDES=$overrides "$wine_run" "./$name" fallback || fail "fallback: exit $?"
    [ -z "$(loaded)" ] || fail "fallback"
    echo "$name fallback: no DLL of its folder loaded"
    exit 0
    ;;
  qnlconv.exe)
    WINEDLLOVERRIDES=$overrides "$wine_run" "./$name" --help >/dev/null || fail "--help failed"
    WINEDLLOVERRIDES=$overrides "$wine_run" "./$name" "Z:$dir" >/dev/null ||
      fail "conversion: exit $?"
    ;;
  *)
    WINEDLLOVERRIDES=$overrides "$wine_run" "./$name" &
    pid=$!
    # A failed step leaves no window holding the desktop and the folder.
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    drive() { "$wine_run" "$ui_driver" "$@" || fail "ui_driver $* failed"; }
    drive wait
    drive toggle
    sleep 1
    drive select 0
    sleep 1
    drive convert
    sleep 1
    drive close
    for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && { kill "$pid"; fail "did not end when closed"; }
    wait "$pid" || fail "exit $?"
    ;;
esac

[ -f quirnel.qnb ] || fail "no conversion: $(ls | tr '\n' ' ')"
[ -z "$(loaded)" ] || fail "converted"
echo "$name: converted, no DLL of its folder loaded ($names)"

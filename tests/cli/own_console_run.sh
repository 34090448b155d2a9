#!/bin/sh
# own_console_run.sh FILE WINE QNLCONV [ARGUMENT...]: starts qnlconv.exe with
# "start /wait", in a console of its own as a double-click, a shortcut or a
# batch's start gives it. Once FILE is there (at most 2 minutes; "" for none)
# and 8 s later, it prints "waits" when qnlconv is still there (waiting for a
# key, as it should where a person sees its console) or "ended N" with its exit
# code. A program that waits is ended by taskkill, by its file's name: give it
# one that nothing else runs under.
file=$1
wine=$2
program=$3
shift 3
"$wine" start /wait /unix "$program" "$@" </dev/null >/dev/null 2>&1 &
pid=$!
tenths=0
while [ -n "$file" ] && [ ! -e "$file" ] && [ $tenths -lt 1200 ] && kill -0 "$pid" 2>/dev/null; do
  sleep 0.1
  tenths=$((tenths + 1))
done
tenths=0
while [ $tenths -lt 80 ] && kill -0 "$pid" 2>/dev/null; do
  sleep 0.1
  tenths=$((tenths + 1))
done
if kill -0 "$pid" 2>/dev/null; then
  echo waits
  "$wine" taskkill /f /im "${program##*/}" </dev/null >/dev/null 2>&1
  wait "$pid"
else
  wait "$pid"
  echo "ended $?"
fi

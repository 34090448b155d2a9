#!/bin/sh
# interrupt_run.sh FILE COMMAND...: starts COMMAND in a process group of its
# own, sends SIGINT to the whole group once FILE has grown past a megabyte, as
# a terminal's Ctrl+C does, and waits; COMMAND's exit code and output become
# this script's. The group matters under Wine: a 32-bit program started by
# wine64 runs in a process beside the launcher whose id the shell knows, and
# Wine hands the signal on to the console control handler from there. perl
# starts the group with SIGINT at its default, which a shell would ignore for a
# command in the background.
file=$1
shift
perl -e '$SIG{INT} = "DEFAULT"; setpgrp(0, 0) or die "setpgrp: $!"; exec @ARGV or die "exec: $!"' "$@" &
pid=$!
while [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -lt 1048576 ]; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
# dash's kill takes no process group.
perl -e 'kill "INT", -$ARGV[0]' "$pid"
wait "$pid"

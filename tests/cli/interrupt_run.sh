#!/bin/sh
# interrupt_run.sh FILE COMMAND...: starts COMMAND, sends it SIGINT (Ctrl+C;
# Wine hands it to the program's console control handler) once FILE has grown
# past a megabyte, and waits; COMMAND's exit code and output become this
# script's. The shell would start it with SIGINT ignored; the program sets its
# own handler all the same.
file=$1
shift
"$@" &
pid=$!
while [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -lt 1048576 ]; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
kill -INT "$pid" 2>/dev/null
wait "$pid"

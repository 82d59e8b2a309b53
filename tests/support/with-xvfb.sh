#!/bin/sh
# usage: with-xvfb.sh [-s "server arguments"] <command> [arguments]
# Runs the command on a virtual X server of its own. The server picks a free
# display number itself (-displayfd), so suites that start servers side by
# side on one machine never take the same one; xvfb-run -a looks for a free
# number first and then starts the server, and two of them can pick one.
set -eu
args=""
if [ "${1:-}" = "-s" ]; then
  args=$2
  shift 2
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")
# shellcheck disable=SC2086
Xvfb -displayfd 3 $args -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
xvfb=$!
# The server writes its number once it takes connections (a loaded machine
# stretches that); it may also exit first.
for _ in $(seq 600); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$dir/display" ]; then
  echo "with-xvfb.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$dir"
  exit 1
fi
DISPLAY=":$(head -n1 "$dir/display")"
export DISPLAY
unset XAUTHORITY
status=0
"$@" || status=$?
# A server that went away under the command is the likely cause of a failure:
# say so with its own log.
if [ "$status" -ne 0 ] && ! kill -0 "$xvfb" 2>/dev/null; then
  echo "with-xvfb.sh: Xvfb on $DISPLAY exited during the command:" >&2
  cat "$dir/log" >&2
fi
kill "$xvfb" 2>/dev/null || true
wait "$xvfb" 2>/dev/null || true
rm -rf "$dir"
exit "$status"

#!/bin/sh
# usage: with_openbox.sh <test-binary> [class ...]
# Runs the test inside the current X server (tests/support/with-xvfb.sh gives one) with openbox
# as the window manager, once openbox takes windows in (support/openbox-ready.sh).
# A start that does not get there (openbox exited, or was not ready within the
# deadline, which a loaded machine stretches) is tried once more; when that
# fails too, the test does not run and the reason is printed with openbox's
# own output.
set -u
ready=$(dirname "$0")/../../../support/openbox-ready.sh
# Seconds one start may take before it counts as failed.
deadline=${WITH_OPENBOX_DEADLINE:-60}
log=$(mktemp "${TMPDIR:-/tmp}/with_openbox.XXXXXX")
ob=

# The display answers a client: openbox given a display it cannot open exits
# at once, so each start waits for this first (bounded by the deadline).
display_answers() {
  until_s=$(($(date +%s) + deadline))
  until xprop -root -len 0 _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1; do
    if [ "$(date +%s)" -ge "$until_s" ]; then
      echo "with_openbox.sh: the X server on $DISPLAY does not answer" >>"$log"
      return 1
    fi
    sleep 0.1
  done
}

start_openbox() {
  display_answers || return 1
  openbox --sm-disable >>"$log" 2>&1 &
  ob=$!
  "$ready" "$ob" "$deadline" 2>>"$log" && return 0
  kill "$ob" 2>/dev/null
  wait "$ob" 2>/dev/null
  return 1
}

if ! start_openbox && ! start_openbox; then
  echo "with_openbox.sh: openbox did not start on $DISPLAY:" >&2
  cat "$log" >&2
  rm -f "$log"
  exit 1
fi
"$@"
rc=$?
kill "$ob" 2>/dev/null
wait "$ob" 2>/dev/null
rm -f "$log"
exit $rc

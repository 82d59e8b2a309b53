#!/bin/sh
# usage: with_openbox.sh <test-binary> [class ...]
# Runs the test inside the current X server (xvfb-run gives one) with openbox
# as the window manager; waits until openbox has announced itself.
set -u
openbox --sm-disable >/dev/null 2>&1 &
ob=$!
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
  i=$((i + 1))
  [ $i -lt 100 ] || { kill $ob 2>/dev/null; echo "openbox did not start" >&2; exit 1; }
  sleep 0.05
done
"$@"
rc=$?
kill $ob 2>/dev/null
wait $ob 2>/dev/null
exit $rc

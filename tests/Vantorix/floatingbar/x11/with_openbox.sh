#!/bin/sh
# usage: with_openbox.sh <test-binary> [class ...]
# Runs the test inside the current X server (xvfb-run gives one) with openbox
# as the window manager, once openbox has announced itself on the root window
# and is still running. A start that does not get there (openbox exited, or
# said nothing within the deadline, which a loaded machine stretches) is tried
# once more; when that fails too, the test does not run and the reason is
# printed with openbox's own output.
set -u
# Seconds one start may take before it counts as failed.
deadline=${WITH_OPENBOX_DEADLINE:-60}
log=$(mktemp "${TMPDIR:-/tmp}/with_openbox.XXXXXX")
ob=

# The root window names openbox's check window, and that window exists (the
# name outlives an openbox that has gone).
announced() {
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}

# Starts openbox and waits until it has announced itself; 1 when it did not.
start_openbox() {
  openbox --sm-disable >>"$log" 2>&1 &
  ob=$!
  started=$(date +%s)
  until announced && kill -0 "$ob" 2>/dev/null; do
    if ! kill -0 "$ob" 2>/dev/null; then
      wait "$ob"
      echo "with_openbox.sh: openbox exited with status $? before it announced itself" >>"$log"
      return 1
    fi
    if [ $(($(date +%s) - started)) -ge "$deadline" ]; then
      kill "$ob" 2>/dev/null
      wait "$ob" 2>/dev/null
      echo "with_openbox.sh: openbox did not announce itself within $deadline s" >>"$log"
      return 1
    fi
    sleep 0.05
  done
}

if ! start_openbox && ! start_openbox; then
  echo "with_openbox.sh: openbox did not start on $DISPLAY (load: $(cut -d' ' -f1-3 /proc/loadavg)):" >&2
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

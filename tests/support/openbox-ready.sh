#!/bin/sh
# usage: openbox-ready.sh <openbox pid> [seconds]
# Waits until the openbox just started on $DISPLAY takes windows in, for at
# most the given seconds (60 by default); says why on standard error and
# exits 1 when it does not.
#
# Openbox names its check window on the root window early in its start-up,
# well before it handles requests: a window mapped in between can stay
# unmapped. So a probe window (an xmessage) is mapped until openbox has framed
# it; a probe left waiting is replaced by a fresh one every few seconds, whose
# request also wakes openbox.
set -u
ob=$1
deadline=$(($(date +%s) + ${2:-60}))

alive() { kill -0 "$ob" 2>/dev/null; }
late() { [ "$(date +%s)" -ge "$deadline" ]; }
fail() {
  echo "openbox-ready.sh: $* (load: $(cut -d' ' -f1-3 /proc/loadavg))" >&2
  exit 1
}
# The root window names openbox's check window, and that window exists (the
# name outlives an openbox that has gone).
announced() {
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q =; }

until announced; do
  alive || fail "openbox exited before it announced itself"
  late && fail "openbox did not announce itself in time"
  sleep 0.05
done

command -v xmessage >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 || exit 0
probe=
trap '[ -n "$probe" ] && kill "$probe" 2>/dev/null' EXIT
while :; do
  xmessage -name openbox-ready-probe -geometry 40x20+0+0 probe >/dev/null 2>&1 &
  probe=$!
  replace=$(($(date +%s) + 5))
  while :; do
    id=$(xdotool search --classname '^openbox-ready-probe$' 2>/dev/null | tail -n1)
    if [ -n "$id" ] && framed "$id"; then
      kill "$probe" 2>/dev/null
      wait "$probe" 2>/dev/null
      # Gone from openbox's clients before the caller's windows come.
      while xdotool search --classname '^openbox-ready-probe$' >/dev/null 2>&1; do
        late && fail "the probe window did not go away in time"
        sleep 0.05
      done
      probe=
      exit 0
    fi
    alive || fail "openbox exited before it took a window in"
    late && fail "openbox did not take a window in in time"
    [ "$(date +%s)" -ge "$replace" ] && break
    sleep 0.05
  done
  kill "$probe" 2>/dev/null
  wait "$probe" 2>/dev/null
  # The probe window was not taken in (openbox was still starting): map a fresh one.
done

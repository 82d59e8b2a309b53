#!/bin/sh
# usage: with_desktop.sh <test-binary> [arguments]
# Runs the test on a virtual X server inside a private D-Bus session, whose
# accessibility bus starts on first use. Applications expose their
# accessibility trees from the start.
set -eu
# A runtime folder of its own: the accessibility bus keeps its socket there.
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
# A document portal that something started on the private bus mounts its
# folder here and lets it go only once it sees the bus gone: wait for it (and
# unmount it lazily) rather than fail a passed test on the folder left behind.
remove_runtime_dir() {
  status=$?
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$XDG_RUNTIME_DIR" 2>/dev/null && break
    fusermount -u -z "$XDG_RUNTIME_DIR/doc" 2>/dev/null || true
    sleep 0.5
  done
  exit "$status"
}
trap remove_runtime_dir EXIT
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- sh "$(dirname "$0")/../../support/with-xvfb.sh" -s "-screen 0 1280x1024x24" "$@"

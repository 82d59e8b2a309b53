#!/bin/sh
# usage: with_desktop.sh <test-binary> [arguments]
# Runs the test on a virtual X server inside a private D-Bus session, whose
# accessibility bus starts on first use. Applications expose their
# accessibility trees from the start.
set -eu
# A runtime folder of its own: the accessibility bus keeps its socket there.
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
export QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export NO_AT_BRIDGE=0
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$@"

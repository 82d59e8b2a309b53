#!/bin/sh
# usage: with_secret_service.sh <running|stuck|absent> <throw-away-home> <test-exe> [args...]
#
# Runs a test against a Secret Service that the run starts for itself, never
# the user's own:
#   running  a private session bus with gnome-keyring-daemon (secrets only),
#            its login keyring unlocked with a throw-away password
#   stuck    a private session bus and no keyring (the test plays the service)
#   absent   no session bus at all
# HOME, the XDG folders and the runtime folder point into the throw-away home; DISPLAY is unset so
# no unlock prompt can ever wait for a person.
set -u
mode=$1
home=$2
shift 2
rm -rf "$home" && mkdir -p "$home" || exit 1
export HOME="$home"
export XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
# A runtime folder of the run's own, so the keyring's control socket never
# meets another run's.
export XDG_RUNTIME_DIR="$home/run"
mkdir -m 700 "$XDG_RUNTIME_DIR" || exit 1

if [ "$mode" = absent ]; then
    VANTORIX_SECRET_SERVICE=absent exec "$@"
fi
if ! command -v dbus-run-session >/dev/null 2>&1; then
    VANTORIX_SECRET_SERVICE="skip:dbus-run-session is not installed" exec "$@"
fi
if [ "$mode" = running ] && ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    VANTORIX_SECRET_SERVICE="skip:gnome-keyring-daemon is not installed" exec "$@"
fi
export VANTORIX_SECRET_SERVICE="$mode"
exec dbus-run-session -- sh -c '
    if [ "$VANTORIX_SECRET_SERVICE" = running ]; then
        printf %s throwaway-pass | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 ||
            VANTORIX_SECRET_SERVICE="skip:gnome-keyring-daemon did not start"
        export VANTORIX_SECRET_SERVICE
    fi
    exec "$@"' sh "$@"

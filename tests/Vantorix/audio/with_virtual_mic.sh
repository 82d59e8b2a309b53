#!/bin/sh
# usage: with_virtual_mic.sh <test-binary> [test classes...]
# Runs the tests against a private PulseAudio: a null sink "spk" and a remap
# source "vmic" of its monitor (Qt lists remap sources, not monitors). Speech
# played into "spk" is what the microphone hears. Without pulseaudio the tests
# run as they are and skip the capture.
set -eu
if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v espeak-ng >/dev/null 2>&1; then
  exec "$@"
fi
export XDG_RUNTIME_DIR="$(mktemp -d)"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --log-target=stderr --log-level=error \
  --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=spk rate=48000" \
  --load="module-remap-source master=spk.monitor source_name=vmic channels=1 rate=48000 source_properties=device.description=VirtualMic" &
PA=$!
trap 'kill $PA 2>/dev/null; wait $PA 2>/dev/null; rm -rf "$XDG_RUNTIME_DIR"' EXIT
i=0
until pactl info >/dev/null 2>&1; do
  i=$((i+1)); if [ $i -ge 100 ]; then echo "pulseaudio did not start; skipping capture" >&2; kill $PA 2>/dev/null; exec "$@"; fi
  sleep 0.05
done
espeak-ng -w "$XDG_RUNTIME_DIR/say.wav" "testing the virtual microphone one two three four five six"
AUDIO_FEED_CMD="paplay -d spk $XDG_RUNTIME_DIR/say.wav" "$@"

# The local voice of Vantorix: the system's flite, behind the speaking daemons'
# line protocol. Arguments: the flite program and its voice (kal16, the voice
# pocketsphinx understands best of those measured in bench/bench_voices.py).
# One JSON object per line on standard input ({"id": n, "text": "...",
# "voice": "...", "out": "/path.wav"}), one per line on standard output
# ({"id": n, "ok": true, "out": "/path.wav"} or {"id": n, "ok": false,
# "error": "..."}). The request's voice is not used: flite has one voice here.
import json
import os
import subprocess
import sys
import tempfile
import threading

SPEAK_SECONDS = 120


def send(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def speak(flite, voice, text, out):
    # A wait with a timeout polls the child at up to 50 ms steps, which the
    # answer would carry as delay; the bound is a timer that kills it instead.
    child = subprocess.Popen([flite, "-voice", voice, "-t", text, "-o", out],
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    watchdog = threading.Timer(SPEAK_SECONDS, child.kill)
    watchdog.start()
    try:
        code = child.wait()
    finally:
        watchdog.cancel()
    if code != 0:
        raise subprocess.CalledProcessError(code, "flite")


def main():
    flite = sys.argv[1] if len(sys.argv) > 1 else ""
    voice = sys.argv[2] if len(sys.argv) > 2 else "kal16"
    if not os.access(flite, os.X_OK):
        sys.exit("flite is not installed: " + flite)  # no ready line
    try:
        with tempfile.TemporaryDirectory() as warm:
            speak(flite, voice, "Hello.", os.path.join(warm, "warm.wav"))
    except Exception:
        pass
    send({"ready": True})
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        rid = None
        try:
            request = json.loads(line)
            rid = request.get("id")
            text = (request.get("text") or "").strip()
            out = request["out"]
            if not text:
                send({"id": rid, "ok": False, "error": "empty"})
                continue
            speak(flite, voice, text, out)
            send({"id": rid, "ok": True, "out": out})
        except Exception as e:
            send({"id": rid, "ok": False, "error": str(e)})


if __name__ == "__main__":
    main()

# Speech synthesis daemon of Vantorix: arguments are the model file and the
# voices file. One JSON object per line on standard input ({"id": n, "text":
# "...", "voice": "af_heart", "out": "/path.wav"}), one per line on standard
# output ({"id": n, "ok": true, "out": "/path.wav"} or {"id": n, "ok": false,
# "error": "..."}). The voices file maps a voice name to the synthesiser's own
# voice; the system's flite speaks.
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


def load_voices(model, voices):
    if not os.path.isfile(model):
        raise FileNotFoundError(model)
    with open(voices, "r", encoding="utf-8") as f:
        table = json.load(f)
    if not isinstance(table, dict):
        raise ValueError("voices: not a table")
    return table


def speak(table, text, voice, out):
    engine_voice = table.get(voice) or ("slt" if str(voice).startswith("af_") else "rms")
    # A wait with a timeout polls the child at up to 50 ms steps, which the
    # answer would carry as delay; the bound is a timer that kills it instead.
    child = subprocess.Popen(["flite", "-voice", engine_voice, "-t", text, "-o", out],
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
    model = sys.argv[1] if len(sys.argv) > 1 else ""
    voices = sys.argv[2] if len(sys.argv) > 2 else ""
    table = load_voices(model, voices)  # an error ends the script without a ready line
    try:
        with tempfile.TemporaryDirectory() as warm:
            speak(table, "Hello.", "af_heart", os.path.join(warm, "warm.wav"))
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
            voice = request.get("voice") or "af_heart"
            if not text:
                send({"id": rid, "ok": False, "error": "empty"})
                continue
            speak(table, text, voice, out)
            send({"id": rid, "ok": True, "out": out})
        except Exception as e:
            send({"id": rid, "ok": False, "error": str(e)})


if __name__ == "__main__":
    main()

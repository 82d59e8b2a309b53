# Kokoro speech synthesis daemon of Vantorix: arguments are the Kokoro ONNX
# model and its voices file. Needs the packages kokoro_onnx (with its ONNX
# runtime) and soundfile, which Debian does not ship: on this system the row
# says so and the script is never started.
import sys, json
import soundfile as sf
from kokoro_onnx import Kokoro

def send(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()

k = Kokoro(sys.argv[1], sys.argv[2])
try:
    k.create("Hello.", voice="af_heart", speed=1.0, lang="en-us")
except Exception:
    pass
send({"ready": True})
for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    rid = None
    try:
        req = json.loads(line)
        rid = req.get("id")
        text = (req.get("text") or "").strip()
        out = req["out"]
        voice = req.get("voice") or "af_heart"
        if not text:
            send({"id": rid, "ok": False, "error": "empty"})
            continue
        samples, rate = k.create(text, voice=voice, speed=1.0, lang="en-us")
        sf.write(out, samples, rate)
        send({"id": rid, "ok": True, "out": out})
    except Exception as e:
        send({"id": rid, "ok": False, "error": str(e)})

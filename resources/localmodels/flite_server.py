# The local voice of Vantorix: the system's flite, behind the speaking daemons'
# line protocol. Arguments: the flite program and its voice (kal16, the voice
# pocketsphinx understands best of those measured in bench/bench_voices.py).
# One JSON object per line on standard input ({"id": n, "text": "...",
# "voice": "...", "out": "/path.wav"}), one per line on standard output
# ({"id": n, "ok": true, "out": "/path.wav", "words": [...]} or {"id": n,
# "ok": false, "error": "..."}). The request's voice is not used: flite has
# one voice here.
#
# Where flite's library and the voice's can be loaded, the text is spoken in
# this process and the reply carries "words": one {"text": ..., "start": s,
# "end": s} per spoken token of the text, in text order, its times in seconds
# of the written file. Otherwise the flite program speaks it, without words.
import ctypes
import json
import os
import subprocess
import sys
import tempfile
import threading

SPEAK_SECONDS = 120
# The longest text spoken in one request; a longer one is cut there.
MOST_CHARACTERS = 20000


def send(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


class Library:
    """flite's library and one of its voices, loaded once."""

    def __init__(self, voice):
        lib = ctypes.CDLL("libflite.so.1")
        vox = ctypes.CDLL("libflite_cmu_us_%s.so.1" % voice)
        lib.flite_init()
        register = getattr(vox, "register_cmu_us_%s" % voice)
        register.restype = ctypes.c_void_p
        register.argtypes = [ctypes.c_char_p]
        self.voice = register(None)
        if not self.voice:
            raise OSError("the voice did not load")
        signatures = {
            "flite_synth_text": (ctypes.c_void_p, [ctypes.c_char_p, ctypes.c_void_p]),
            "utt_relation": (ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_char_p]),
            "relation_head": (ctypes.c_void_p, [ctypes.c_void_p]),
            "item_next": (ctypes.c_void_p, [ctypes.c_void_p]),
            "ffeature_string": (ctypes.c_char_p, [ctypes.c_void_p, ctypes.c_char_p]),
            "ffeature_float": (ctypes.c_float, [ctypes.c_void_p, ctypes.c_char_p]),
            "utt_wave": (ctypes.c_void_p, [ctypes.c_void_p]),
            "cst_wave_save_riff": (ctypes.c_int, [ctypes.c_void_p, ctypes.c_char_p]),
            "delete_utterance": (None, [ctypes.c_void_p]),
        }
        for name, (result, arguments) in signatures.items():
            f = getattr(lib, name)
            f.restype = result
            f.argtypes = arguments
        self.lib = lib

    def speak(self, text, out):
        lib = self.lib
        utterance = lib.flite_synth_text(text.encode("utf-8"), self.voice)
        if not utterance:
            raise RuntimeError("flite made nothing")
        try:
            words = []
            relation = lib.utt_relation(utterance, b"Token")
            token = lib.relation_head(relation) if relation else None
            while token:
                name = (lib.ffeature_string(token, b"name") or b"").decode("utf-8", "replace")
                start = lib.ffeature_float(
                    token, b"daughter1.R:SylStructure.daughter1.daughter1.R:Segment.p.end")
                end = lib.ffeature_float(
                    token, b"daughtern.R:SylStructure.daughtern.daughtern.R:Segment.end")
                # A token that is not spoken (a dash) has no segments.
                if name and end > start:
                    words.append({"text": name, "start": round(start, 3), "end": round(end, 3)})
                token = lib.item_next(token)
            wave = lib.utt_wave(utterance)
            if not wave or lib.cst_wave_save_riff(wave, out.encode("utf-8")) != 0:
                raise RuntimeError("the file was not written")
            return words
        finally:
            lib.delete_utterance(utterance)


def speak_with_program(flite, voice, text, out):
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
    library = None
    if voice.isalnum():
        try:
            library = Library(voice)
        except (OSError, AttributeError):
            library = None
    try:
        with tempfile.TemporaryDirectory() as warm:
            if library:
                library.speak("Hello.", os.path.join(warm, "warm.wav"))
            else:
                speak_with_program(flite, voice, "Hello.", os.path.join(warm, "warm.wav"))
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
            text = (request.get("text") or "").strip()[:MOST_CHARACTERS]
            out = request["out"]
            if not text:
                send({"id": rid, "ok": False, "error": "empty"})
                continue
            if library:
                words = library.speak(text, out)
                send({"id": rid, "ok": True, "out": out, "words": words})
            else:
                speak_with_program(flite, voice, text, out)
                send({"id": rid, "ok": True, "out": out})
        except Exception as e:
            send({"id": rid, "ok": False, "error": str(e)})


if __name__ == "__main__":
    main()

# Speech recognition daemon of Vantorix: one JSON object per line on standard
# input ({"id": n, "audio": "/path/to/16k-mono.wav"}), one per line on standard
# output ({"id": n, "ok": true, "text": "..."} or {"id": n, "ok": false,
# "error": "..."}). The first line says whether the backend is ready.
import json
import os
import sys

BACKEND = sys.argv[1] if len(sys.argv) > 1 else "moonshine"
MODEL = sys.argv[2] if len(sys.argv) > 2 else "moonshine/tiny"
SPHINX_MODEL = "/usr/share/pocketsphinx/model/en-us"


def send(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def load_audio_array(path):
    import numpy as np
    import soundfile as sf
    data, _ = sf.read(path, dtype="float32")
    if data.ndim > 1:
        data = data.mean(axis=1)
    return np.ascontiguousarray(data, dtype=np.float32)


def mlx_backend():
    try:
        import mlx_whisper
        from huggingface_hub import snapshot_download
    except Exception as e:  # the libraries are not in this environment
        send({"ready": False, "error": "mlx_whisper not installed: %s" % e})
        sys.exit(0)
    model_path = MODEL
    try:
        folder = snapshot_download(MODEL)
        weights = os.path.join(folder, "weights.safetensors")
        single = os.path.join(folder, "model.safetensors")
        if not os.path.exists(weights) and os.path.exists(single):
            try:
                os.symlink(single, weights)
            except FileExistsError:
                pass
        model_path = folder
    except Exception:
        model_path = MODEL

    def transcribe(path):
        result = mlx_whisper.transcribe(load_audio_array(path), path_or_hf_repo=model_path)
        text = result.get("text") if isinstance(result, dict) else result
        return (text or "").strip()
    return transcribe


def sphinx_backend():
    import wave
    import pocketsphinx
    config = pocketsphinx.Decoder.default_config()
    config.set_string("-hmm", os.path.join(SPHINX_MODEL, "en-us"))
    config.set_string("-lm", os.path.join(SPHINX_MODEL, "en-us.lm.bin"))
    config.set_string("-dict", os.path.join(SPHINX_MODEL, "cmudict-en-us.dict"))
    config.set_string("-logfn", os.devnull)
    decoder = pocketsphinx.Decoder(config)

    def transcribe(path):
        with wave.open(path, "rb") as w:
            if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != 16000:
                raise ValueError("expected 16 kHz mono 16-bit audio")
            data = w.readframes(w.getnframes())
        decoder.start_utt()
        decoder.process_raw(data, False, True)
        decoder.end_utt()
        hyp = decoder.hyp()
        return hyp.hypstr.strip() if hyp is not None else ""
    return transcribe


def moonshine_backend():
    module = None
    error = None
    for name in ("moonshine_onnx", "moonshine"):
        try:
            module = __import__(name)
            break
        except Exception as e:
            error = e
    if module is not None:
        def transcribe(path):
            result = module.transcribe(path, MODEL)
            if isinstance(result, (list, tuple)):
                return result[0] if result else ""
            return result if isinstance(result, str) else ""
        return transcribe
    try:
        return sphinx_backend()
    except Exception as e:
        send({"ready": False, "error": "moonshine not installed: %s; %s" % (error, e)})
        sys.exit(0)


def main():
    transcribe = mlx_backend() if BACKEND == "mlx" else moonshine_backend()
    send({"ready": True})
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        rid = None
        try:
            request = json.loads(line)
            rid = request.get("id")
            text = transcribe(request["audio"])
            send({"id": rid, "ok": True, "text": text})
        except Exception as e:
            send({"id": rid, "ok": False, "error": str(e)})


if __name__ == "__main__":
    main()

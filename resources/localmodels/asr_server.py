# Speech recognition daemon of Vantorix: one JSON object per line on standard
# input ({"id": n, "audio": "/path/to/16k-mono.wav"}), one per line on standard
# output ({"id": n, "ok": true, "text": "..."} or {"id": n, "ok": false,
# "error": "..."}). The first line says whether the backend is ready, and
# ("streaming": true) whether it decodes streamed utterances.
#
# A streamed utterance is a take's audio sent while it is recorded, decoded as
# it arrives, so that only its tail is left when it ends. Its lines carry the
# client's number of the stream; only the finish is answered:
#   {"stream": s, "begin": true}
#   {"stream": s, "audio": "<base64 of 16 kHz mono 16-bit little-endian PCM>"}
#   {"id": n, "stream": s, "finish": true}   -> the text, or the stream's error
#   {"stream": s, "cancel": true}
# A stream that was begun twice, got a piece over MAX_PIECE_BYTES or grew past
# MAX_STREAM_BYTES fails: its finish answers the error. Streams never mix:
# each keeps its own audio, and the one decoder serves one utterance at a
# time; a stream that loses it (to a file or another stream's finish) has its
# audio so far decoded again when its next piece comes.
import base64
import binascii
import json
import os
import sys

MAX_PIECE_BYTES = 65536  # 2 s of audio
MAX_STREAM_BYTES = 15 * 60 * 16000 * 2  # 15 min
MAX_STREAMS = 4  # open at once; a begin past it drops the oldest
# A stream's decoding starts once it has this much audio (1.5 s): the
# decoder's running cepstral mean, carried over from earlier utterances
# (another voice, another microphone), is first drawn to this take's own by
# passing that audio PRIME_PASSES times through a one-word grammar (cheap to
# search; its result is thrown away). Without it the first words of a take
# are heard through the last one's mean. A shorter take is decoded whole at
# its finish, with the mean of the take itself.
PRIME_BYTES = 48000
PRIME_PASSES = 10
PRIME_SEARCH = "prime"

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


class Stream:
    def __init__(self):
        self.pcm = bytearray()
        self.fed = 0  # bytes of pcm the decoder's utterance holds
        self.error = None

    def fail(self, error):
        if self.error is None:
            self.error = error
        self.pcm = bytearray()
        self.fed = 0


class Streams:
    """Streamed utterances over one pocketsphinx decoder."""

    def __init__(self, decoder):
        self.decoder = decoder
        self.main_search = decoder.get_search()
        decoder.set_jsgf_string(PRIME_SEARCH, "#JSGF V1.0;\ngrammar prime;\npublic <prime> = hello;\n")
        decoder.set_search(self.main_search)
        self.open = {}
        self.owner = None  # the stream whose utterance the decoder holds

    def release(self):
        """Ends the decoder's utterance; its stream is decoded anew later."""
        if self.owner is not None:
            self.decoder.end_utt()
            self.owner.fed = 0
            self.owner = None

    def drop(self, stream):
        if self.owner is stream:
            self.release()

    def begin(self, sid):
        if sid in self.open:
            self.drop(self.open[sid])
            self.open[sid].fail("stream %s was begun twice" % sid)
            return
        while len(self.open) >= MAX_STREAMS:
            oldest = next(iter(self.open))
            self.drop(self.open.pop(oldest))
        self.open[sid] = Stream()

    def audio(self, sid, encoded):
        stream = self.open.get(sid)
        if stream is None or stream.error is not None:
            return
        try:
            piece = base64.b64decode(encoded, validate=True)
        except (binascii.Error, TypeError, ValueError):
            piece = None
        if piece is None or len(piece) % 2:
            self.drop(stream)
            stream.fail("a piece of stream %s is not 16-bit audio" % sid)
            return
        if len(piece) > MAX_PIECE_BYTES:
            self.drop(stream)
            stream.fail("a piece of stream %s is over %d bytes" % (sid, MAX_PIECE_BYTES))
            return
        if len(stream.pcm) + len(piece) > MAX_STREAM_BYTES:
            self.drop(stream)
            stream.fail("stream %s is over %d bytes" % (sid, MAX_STREAM_BYTES))
            return
        stream.pcm += piece
        if self.owner is None:
            if len(stream.pcm) < PRIME_BYTES:
                return
            self.prime(stream.pcm[:PRIME_BYTES])
            self.decoder.start_utt()
            self.owner = stream
        if self.owner is stream:
            self.decoder.process_raw(bytes(stream.pcm[stream.fed:]), False, False)
            stream.fed = len(stream.pcm)

    def prime(self, pcm):
        self.decoder.set_search(PRIME_SEARCH)
        try:
            self.decoder.start_utt()
            for _ in range(PRIME_PASSES):
                self.decoder.process_raw(bytes(pcm), False, False)
            self.decoder.end_utt()
        finally:
            self.decoder.set_search(self.main_search)

    def cancel(self, sid):
        stream = self.open.pop(sid, None)
        if stream is not None:
            self.drop(stream)

    def finish(self, sid):
        stream = self.open.pop(sid, None)
        if stream is None:
            raise ValueError("stream %s was not begun" % sid)
        if stream.error is not None:
            self.drop(stream)
            raise ValueError(stream.error)
        if self.owner is stream:
            if stream.fed < len(stream.pcm):
                self.decoder.process_raw(bytes(stream.pcm[stream.fed:]), False, False)
        else:
            # Its audio was never decoded (shorter than the priming length),
            # or it lost the decoder: all at once.
            self.release()
            self.decoder.start_utt()
            if stream.pcm:
                self.decoder.process_raw(bytes(stream.pcm), False, True)
        self.owner = None
        self.decoder.end_utt()
        hyp = self.decoder.hyp()
        return hyp.hypstr.strip() if hyp is not None else ""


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
    return transcribe, None


def sphinx_backend():
    import wave
    import pocketsphinx
    config = pocketsphinx.Decoder.default_config()
    config.set_string("-hmm", os.path.join(SPHINX_MODEL, "en-us"))
    config.set_string("-lm", os.path.join(SPHINX_MODEL, "en-us.lm.bin"))
    config.set_string("-dict", os.path.join(SPHINX_MODEL, "cmudict-en-us.dict"))
    config.set_string("-logfn", os.devnull)
    decoder = pocketsphinx.Decoder(config)

    streams = Streams(decoder)

    def transcribe(path):
        with wave.open(path, "rb") as w:
            if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != 16000:
                raise ValueError("expected 16 kHz mono 16-bit audio")
            data = w.readframes(w.getnframes())
        # A stream in progress gives the decoder up for the file.
        streams.release()
        decoder.start_utt()
        decoder.process_raw(data, False, True)
        decoder.end_utt()
        hyp = decoder.hyp()
        return hyp.hypstr.strip() if hyp is not None else ""
    return transcribe, streams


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
        return transcribe, None
    try:
        return sphinx_backend()
    except Exception as e:
        send({"ready": False, "error": "moonshine not installed: %s; %s" % (error, e)})
        sys.exit(0)


def stream_notice(streams, request):
    """A line of a streamed utterance that is not answered."""
    if streams is None:
        return
    sid = request["stream"]
    if request.get("begin") is True:
        streams.begin(sid)
    elif request.get("cancel") is True:
        streams.cancel(sid)
    elif "audio" in request:
        streams.audio(sid, request["audio"])


def main():
    transcribe, streams = mlx_backend() if BACKEND == "mlx" else moonshine_backend()
    send({"ready": True, "streaming": streams is not None})
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        rid = None
        try:
            request = json.loads(line)
            if not isinstance(request, dict):
                continue
            rid = request.get("id")
            if rid is None:
                if "stream" in request:
                    stream_notice(streams, request)
                continue
            if "stream" in request and request.get("finish") is True:
                if streams is None:
                    raise ValueError("this backend does not stream")
                text = streams.finish(request["stream"])
            else:
                text = transcribe(request["audio"])
            send({"id": rid, "ok": True, "text": text})
        except Exception as e:
            if rid is not None:
                send({"id": rid, "ok": False, "error": str(e)})


if __name__ == "__main__":
    main()

# Speech recognition daemon of Vantorix. Arguments: the backend ("whisper",
# "pocketsphinx" or "moonshine") and its model (for "whisper" the
# folder of "model.pt", a checkpoint with "dims" and "model_state_dict", and
# "multilingual.tiktoken", its tokenizer's rank file). One JSON object per line
# on standard input ({"id": n, "audio": "/path/to/16k-mono.wav"}, with
# "language" and "prompt" for Whisper when given), one per line on standard
# output ({"id": n, "ok": true, "text": "..."} or {"id": n, "ok": false,
# "error": "..."}). The first line says whether the backend is ready, and
# ("streaming": true) whether it decodes streamed utterances.
#
# The Whisper backend is the encoder-decoder written below on torch: log-mel
# features of each 30-s window, greedy decoding of its text.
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
import math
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

    def begin(self, sid, options=None):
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

# The recognition model's languages, in the order of its tokenizer's tokens.
WHISPER_LANGUAGES = (
    "en zh de es ru ko fr ja pt tr pl ca nl ar sv it id hi fi vi he uk el ms cs ro da hu ta no th ur hr bg lt la "
    "mi ml cy sk te fa lv bn sr az sl kn et mk br eu is hy ne mn bs kk sq sw gl mr pa si km sn yo so af oc ka be "
    "tg sd gu am yi lo uz fo ht ps tk nn mt sa lb my bo tl mg as tt haw ln ha ba jw su yue").split()
SAMPLE_RATE = 16000
WINDOW_SAMPLES = 30 * SAMPLE_RATE  # the encoder hears 30 s at a time
WINDOW_BYTES = WINDOW_SAMPLES * 2
N_FFT = 400
HOP = 160
RUNTIME_MISSING = ("the torch runtime is missing (%s); install it with: "
                   "sudo apt install python3-torch python3-sentencepiece")


class WhisperTokens:
    """The byte-level tokens of a rank file, and the special tokens after them."""

    def __init__(self, path, n_vocab):
        self.ranks = {}
        with open(path, "rb") as f:
            for line in f:
                if line.strip():
                    token, rank = line.split()
                    self.ranks[base64.b64decode(token)] = int(rank)
        self.bytes_of = {rank: token for token, rank in self.ranks.items()}
        n = len(self.ranks)
        languages = n_vocab - n - 2 - 6 - 1501
        if languages < 1 or languages > len(WHISPER_LANGUAGES):
            raise ValueError("the rank file does not fit the model (%d tokens, a vocabulary of %d)" % (n, n_vocab))
        self.eot = n
        self.sot = n + 1
        self.languages = {code: n + 2 + i for i, code in enumerate(WHISPER_LANGUAGES[:languages])}
        first = n + 2 + languages
        self.translate, self.transcribe, self.sot_lm, self.sot_prev, self.no_speech, self.no_timestamps = (
            range(first, first + 6))

    def encode(self, text):
        import re
        ids = []
        for word in re.findall(r"'s|'t|'re|'ve|'m|'ll|'d| ?[^\W\d_]+| ?\d+| ?[^\s\w]+|\s+(?!\S)|\s+", text):
            parts = [bytes([b]) for b in word.encode("utf-8")]
            while len(parts) > 1:
                ranked = [(self.ranks.get(parts[i] + parts[i + 1]), i) for i in range(len(parts) - 1)]
                ranked = [r for r in ranked if r[0] is not None]
                if not ranked:
                    break
                _, i = min(ranked)
                parts[i:i + 2] = [parts[i] + parts[i + 1]]
            ids.extend(self.ranks[p] for p in parts)
        return ids

    def decode(self, ids):
        return b"".join(self.bytes_of.get(i, b"") for i in ids if i < self.eot).decode("utf-8", errors="replace")


class Whisper:
    """The encoder-decoder of a checkpoint with "dims" and "model_state_dict"."""

    def __init__(self, folder, torch):
        self.torch = torch
        path = os.path.join(folder, "model.pt")
        checkpoint = torch.load(path, map_location="cpu", weights_only=True)
        dims = checkpoint["dims"]
        self.dims = dims
        self.w = {k: v.float() for k, v in checkpoint["model_state_dict"].items()}
        self.tokens = WhisperTokens(os.path.join(folder, "multilingual.tiktoken"), dims["n_vocab"])
        self.filters = self.mel_filters(dims["n_mels"])
        self.window = torch.hann_window(N_FFT)

    def mel_filters(self, n_mels):
        t = self.torch

        def mel(f):
            f = t.as_tensor(f, dtype=t.float64)
            return t.where(f < 1000.0, f * 3.0 / 200.0, 15.0 + t.log(f / 1000.0) / (math.log(6.4) / 27.0))

        def hz(m):
            return t.where(m < 15.0, m * 200.0 / 3.0, 1000.0 * t.exp((m - 15.0) * (math.log(6.4) / 27.0)))

        points = hz(t.linspace(float(mel(0.0)), float(mel(SAMPLE_RATE / 2)), n_mels + 2, dtype=t.float64))
        freqs = t.linspace(0, SAMPLE_RATE / 2, N_FFT // 2 + 1, dtype=t.float64)
        widths = points[1:] - points[:-1]
        ramps = points[:, None] - freqs[None, :]
        lower = -ramps[:-2] / widths[:-1, None]
        upper = ramps[2:] / widths[1:, None]
        weights = t.clamp(t.minimum(lower, upper), min=0.0)
        weights *= (2.0 / (points[2:n_mels + 2] - points[:n_mels]))[:, None]
        return weights.float()

    def log_mel(self, samples):
        t = self.torch
        audio = t.nn.functional.pad(samples, (0, max(0, WINDOW_SAMPLES - samples.shape[0])))[:WINDOW_SAMPLES]
        stft = t.stft(audio, N_FFT, HOP, window=self.window, return_complex=True)
        power = stft[..., :-1].abs() ** 2
        spec = t.clamp(self.filters @ power, min=1e-10).log10()
        spec = t.maximum(spec, spec.max() - 8.0)
        return (spec + 4.0) / 4.0

    def linear(self, x, name, bias=True):
        y = x @ self.w[name + ".weight"].t()
        b = self.w.get(name + ".bias") if bias else None
        return y + b if b is not None else y

    def norm(self, x, name):
        return self.torch.nn.functional.layer_norm(x, x.shape[-1:], self.w[name + ".weight"], self.w[name + ".bias"])

    def heads(self, x, n_head):
        n, d = x.shape
        return x.view(n, n_head, d // n_head).transpose(0, 1)

    def attend(self, q, k, v, n_head, mask=None):
        d = q.shape[-1]
        scale = (d // n_head) ** -0.25
        q = self.heads(q, n_head) * scale
        k = self.heads(k, n_head) * scale
        v = self.heads(v, n_head)
        scores = q @ k.transpose(1, 2)
        if mask is not None:
            scores = scores + mask
        return (scores.softmax(-1) @ v).transpose(0, 1).reshape(q.shape[1], d)

    def mlp(self, x, p):
        h = self.torch.nn.functional.gelu(self.linear(self.norm(x, p + "mlp_ln"), p + "mlp.0"))
        return x + self.linear(h, p + "mlp.2")

    def encode(self, mel):
        t = self.torch
        f = t.nn.functional
        x = f.gelu(f.conv1d(mel[None], self.w["encoder.conv1.weight"], self.w["encoder.conv1.bias"], padding=1))
        x = f.gelu(f.conv1d(x, self.w["encoder.conv2.weight"], self.w["encoder.conv2.bias"], stride=2, padding=1))
        x = x[0].t()
        x = x + self.w["encoder.positional_embedding"][: x.shape[0]]
        n_head = self.dims["n_audio_head"]
        for i in range(self.dims["n_audio_layer"]):
            p = "encoder.blocks.%d." % i
            h = self.norm(x, p + "attn_ln")
            x = x + self.linear(self.attend(self.linear(h, p + "attn.query"), self.linear(h, p + "attn.key", False),
                                            self.linear(h, p + "attn.value"), n_head), p + "attn.out")
            x = self.mlp(x, p)
        return self.norm(x, "encoder.ln_post")

    def decoder_cache(self, audio):
        cache = {"self": [], "cross": []}
        for i in range(self.dims["n_text_layer"]):
            p = "decoder.blocks.%d.cross_attn." % i
            cache["cross"].append((self.linear(audio, p + "key", False), self.linear(audio, p + "value")))
            cache["self"].append(None)
        return cache

    def decode_step(self, ids, offset, cache):
        """Logits of the last of `ids` placed at `offset`; the cache keeps their keys and values."""
        t = self.torch
        x = self.w["decoder.token_embedding.weight"][t.tensor(ids)]
        x = x + self.w["decoder.positional_embedding"][offset:offset + len(ids)]
        n_head = self.dims["n_text_head"]
        n = len(ids)
        mask = t.full((n, offset + n), float("-inf")).triu(offset + 1) if n > 1 else None
        for i in range(self.dims["n_text_layer"]):
            p = "decoder.blocks.%d." % i
            h = self.norm(x, p + "attn_ln")
            k, v = self.linear(h, p + "attn.key", False), self.linear(h, p + "attn.value")
            if cache["self"][i] is not None:
                k = t.cat([cache["self"][i][0], k])
                v = t.cat([cache["self"][i][1], v])
            cache["self"][i] = (k, v)
            x = x + self.linear(self.attend(self.linear(h, p + "attn.query"), k, v, n_head, mask), p + "attn.out")
            h = self.norm(x, p + "cross_attn_ln")
            ck, cv = cache["cross"][i]
            x = x + self.linear(self.attend(self.linear(h, p + "cross_attn.query"), ck, cv, n_head),
                                p + "cross_attn.out")
            x = self.mlp(x, p)
        x = self.norm(x[-1:], "decoder.ln")
        return (x @ self.w["decoder.token_embedding.weight"].t())[0]

    def window_text(self, samples, language=None, prompt=""):
        """Greedy decoding of up to 30 s of audio."""
        tk = self.tokens
        audio = self.encode(self.log_mel(samples))
        if language not in tk.languages:
            cache = self.decoder_cache(audio)
            logits = self.decode_step([tk.sot], 0, cache)
            codes = list(tk.languages)
            language = codes[int(logits[[tk.languages[c] for c in codes]].argmax())]
        ids = []
        if prompt.strip():
            ids = [tk.sot_prev] + tk.encode(" " + prompt.strip())[-(self.dims["n_text_ctx"] // 2 - 1):]
        ids += [tk.sot, tk.languages[language], tk.transcribe, tk.no_timestamps]
        limit = min(self.dims["n_text_ctx"] // 2, self.dims["n_text_ctx"] - len(ids))
        cache = self.decoder_cache(audio)
        logits = self.decode_step(ids, 0, cache)
        offset = len(ids)
        out = []
        for step in range(limit):
            logits[tk.eot + 1:] = float("-inf")  # no special token in the text
            if step == 0:
                logits[tk.eot] = float("-inf")  # nor an empty text
                blank = tk.ranks.get(b" ")
                if blank is not None:
                    logits[blank] = float("-inf")
            token = int(logits.argmax())
            if token == tk.eot:
                break
            out.append(token)
            logits = self.decode_step([token], offset, cache)
            offset += 1
        return tk.decode(out).strip()

    def transcribe_samples(self, samples, language=None, prompt=""):
        texts = []
        for start in range(0, max(samples.shape[0], 1), WINDOW_SAMPLES):
            text = self.window_text(samples[start:start + WINDOW_SAMPLES], language, prompt if not texts else texts[-1])
            if text:
                texts.append(text)
        return " ".join(texts)


class WhisperStream:
    def __init__(self):
        self.pcm = bytearray()
        self.decoded = 0  # bytes of pcm whose windows are decoded
        self.texts = []
        self.error = None
        self.options = {}


class WhisperStreams:
    """Streamed utterances: each full 30-s window is decoded as soon as it is in."""

    def __init__(self, model, torch):
        self.model = model
        self.torch = torch
        self.open = {}

    def samples(self, pcm):
        t = self.torch
        if not pcm:
            return t.zeros(0)
        return t.frombuffer(bytearray(pcm), dtype=t.int16).float() / 32768.0

    def release(self):
        pass  # every stream keeps its own audio; the model holds no utterance

    def begin(self, sid, options=None):
        if sid in self.open:
            self.open[sid].error = "stream %s was begun twice" % sid
            return
        while len(self.open) >= MAX_STREAMS:
            self.open.pop(next(iter(self.open)))
        self.open[sid] = WhisperStream()
        self.open[sid].options = options or {}

    def audio(self, sid, encoded):
        stream = self.open.get(sid)
        if stream is None or stream.error is not None:
            return
        try:
            piece = base64.b64decode(encoded, validate=True)
        except (binascii.Error, TypeError, ValueError):
            piece = None
        if piece is None or len(piece) % 2:
            stream.error = "a piece of stream %s is not 16-bit audio" % sid
        elif len(piece) > MAX_PIECE_BYTES:
            stream.error = "a piece of stream %s is over %d bytes" % (sid, MAX_PIECE_BYTES)
        elif len(stream.pcm) + len(piece) > MAX_STREAM_BYTES:
            stream.error = "stream %s is over %d bytes" % (sid, MAX_STREAM_BYTES)
        if stream.error is not None:
            stream.pcm = bytearray()
            return
        stream.pcm += piece
        while len(stream.pcm) - stream.decoded >= WINDOW_BYTES:
            self.decode(stream, stream.pcm[stream.decoded:stream.decoded + WINDOW_BYTES])
            stream.decoded += WINDOW_BYTES

    def decode(self, stream, pcm):
        prompt = stream.texts[-1] if stream.texts else stream.options.get("prompt", "")
        text = self.model.window_text(self.samples(pcm), stream.options.get("language"), prompt)
        if text:
            stream.texts.append(text)

    def cancel(self, sid):
        self.open.pop(sid, None)

    def finish(self, sid):
        stream = self.open.pop(sid, None)
        if stream is None:
            raise ValueError("stream %s was not begun" % sid)
        if stream.error is not None:
            raise ValueError(stream.error)
        if len(stream.pcm) > stream.decoded or not stream.texts:
            self.decode(stream, stream.pcm[stream.decoded:])
        return " ".join(stream.texts)


def whisper_backend():
    try:
        import torch
    except Exception as e:
        send({"ready": False, "error": RUNTIME_MISSING % e})
        sys.exit(0)
    try:
        torch.set_grad_enabled(False)
        model = Whisper(MODEL, torch)
    except Exception as e:
        send({"ready": False, "error": "couldn't load the recognition model: %s" % e})
        sys.exit(0)
    streams = WhisperStreams(model, torch)

    def transcribe(path, options):
        import wave
        with wave.open(path, "rb") as w:
            if w.getnchannels() != 1 or w.getsampwidth() != 2 or w.getframerate() != SAMPLE_RATE:
                raise ValueError("expected 16 kHz mono 16-bit audio")
            data = w.readframes(w.getnframes())
        return model.transcribe_samples(streams.samples(data), options.get("language"), options.get("prompt", ""))
    return transcribe, streams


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

    def transcribe(path, options=None):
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
    if module is None:
        send({"ready": False, "error": "moonshine not installed: %s" % error})
        sys.exit(0)

    def transcribe(path, options=None):
        result = module.transcribe(path, MODEL)
        if isinstance(result, (list, tuple)):
            return result[0] if result else ""
        return result if isinstance(result, str) else ""
    return transcribe, None


def pocketsphinx_backend():
    try:
        return sphinx_backend()
    except Exception as e:
        send({"ready": False, "error": "pocketsphinx not installed: %s" % e})
        sys.exit(0)


def stream_notice(streams, request):
    """A line of a streamed utterance that is not answered."""
    if streams is None:
        return
    sid = request["stream"]
    if request.get("begin") is True:
        streams.begin(sid, request)
    elif request.get("cancel") is True:
        streams.cancel(sid)
    elif "audio" in request:
        streams.audio(sid, request["audio"])


def main():
    backends = {"whisper": whisper_backend, "pocketsphinx": pocketsphinx_backend}
    transcribe, streams = backends.get(BACKEND, moonshine_backend)()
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
                text = transcribe(request["audio"], request)
            send({"id": rid, "ok": True, "text": text})
        except Exception as e:
            if rid is not None:
                send({"id": rid, "ok": False, "error": str(e)})


if __name__ == "__main__":
    main()

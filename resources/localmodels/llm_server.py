# On-device chat model daemon of Vantorix. Argument: the model folder. One
# JSON object per line on standard input ({"id": n, "prompt": "...",
# "history": [{"role": ..., "content": ...}], "max_tokens": 512}); on standard
# output a ready line first, then per request token lines {"id": n, "token":
# "..."} and {"id": n, "done": true}, or {"id": n, "error": "..."}.
#
# The model is a decoder-only transformer (grouped-query attention with rotary
# positions, gated GELU feed-forward, RMS norms) written here on torch. Its
# weights are the folder's safetensors files, read with torch alone; its
# tokenizer is "tokenizer.model" (sentencepiece); its shape is "config.json".
import glob
import json
import math
import mmap
import os
import struct
import sys
import warnings

MARKERS = ("<end_of_turn>", "<eos>", "<start_of_turn>")
RUNTIME_MISSING = ("The torch runtime is missing (%s). Install it with: "
                   "sudo apt install python3-torch python3-sentencepiece")
# A header larger than this is not a weight file's.
MAX_HEADER_BYTES = 100 * 1024 * 1024


def emit(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def not_ready(text):
    emit({"ready": False, "error": text})
    sys.exit(0)


def build_prompt(prompt, history):
    text = ""
    for entry in history:
        role = "model" if entry.get("role") == "assistant" else "user"
        content = (entry.get("content") or "").strip()
        text += "<start_of_turn>" + role + "\n" + content + "<end_of_turn>\n"
    text += "<start_of_turn>user\n" + prompt.strip() + "<end_of_turn>\n<start_of_turn>model\n"
    return text


def read_safetensors(path, torch):
    """The tensors of one safetensors file, as float32, checked against the file's size."""
    dtypes = {"F32": (torch.float32, 4), "F16": (torch.float16, 2), "BF16": (torch.bfloat16, 2),
              "F64": (torch.float64, 8), "I64": (torch.int64, 8), "I32": (torch.int32, 4),
              "I16": (torch.int16, 2), "I8": (torch.int8, 1), "U8": (torch.uint8, 1), "BOOL": (torch.bool, 1)}
    tensors = {}
    with open(path, "rb") as f:
        size = os.fstat(f.fileno()).st_size
        head = f.read(8)
        if len(head) != 8:
            raise ValueError("%s is not a weight file" % os.path.basename(path))
        length = struct.unpack("<Q", head)[0]
        if length > MAX_HEADER_BYTES or 8 + length > size:
            raise ValueError("%s has a broken header" % os.path.basename(path))
        header = json.loads(f.read(length).decode("utf-8"))
        base = 8 + length
        data = mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")  # the mapping is read-only; every tensor is copied out
        for name, entry in header.items():
            if name == "__metadata__":
                continue
            dtype, width = dtypes[entry["dtype"]]
            shape = [int(d) for d in entry["shape"]]
            start, end = (int(x) for x in entry["data_offsets"])
            count = 1
            for d in shape:
                count *= d
            if start < 0 or end < start or base + end > size or end - start != count * width:
                raise ValueError("%s: tensor %s lies outside the file" % (os.path.basename(path), name))
            if count == 0:
                tensors[name] = torch.zeros(shape, dtype=torch.float32)
                continue
            raw = torch.frombuffer(data, dtype=dtype, count=count, offset=base + start).reshape(shape)
            tensors[name] = raw.to(torch.float32).clone()
    data.close()
    return tensors


def load_weights(folder, torch):
    files = sorted(glob.glob(os.path.join(folder, "*.safetensors")))
    if not files:
        raise ValueError("the model folder has no .safetensors file")
    weights = {}
    for path in files:
        weights.update(read_safetensors(path, torch))
    return weights


class Model:
    """The decoder, one request's key-value cache at a time."""

    def __init__(self, config, weights, torch):
        self.torch = torch
        self.d = int(config["hidden_size"])
        self.heads = int(config["num_attention_heads"])
        self.kv_heads = int(config.get("num_key_value_heads", self.heads))
        self.head_dim = int(config.get("head_dim", self.d // self.heads))
        self.layers = int(config["num_hidden_layers"])
        self.eps = float(config.get("rms_norm_eps", 1e-6))
        theta = float(config.get("rope_theta", 10000.0))
        self.context = int(config.get("max_position_embeddings", 8192))

        def take(name):
            if name not in weights:
                raise ValueError("the weights lack %s" % name)
            return weights.pop(name)

        self.embed = take("model.embed_tokens.weight")
        self.head = weights.pop("lm_head.weight", self.embed)
        self.norm = take("model.norm.weight") + 1.0
        self.blocks = []
        for i in range(self.layers):
            p = "model.layers.%d." % i
            self.blocks.append({
                "in": take(p + "input_layernorm.weight") + 1.0,
                "qkv": torch.cat([take(p + "self_attn.q_proj.weight"), take(p + "self_attn.k_proj.weight"),
                                  take(p + "self_attn.v_proj.weight")]).t().contiguous(),
                "o": take(p + "self_attn.o_proj.weight").t().contiguous(),
                "post": take(p + "post_attention_layernorm.weight") + 1.0,
                "gate_up": torch.cat([take(p + "mlp.gate_proj.weight"),
                                      take(p + "mlp.up_proj.weight")]).t().contiguous(),
                "down": take(p + "mlp.down_proj.weight").t().contiguous(),
            })
        half = self.head_dim // 2
        freqs = 1.0 / (theta ** (torch.arange(0, half, dtype=torch.float32) / half))
        self.freqs = freqs
        self.scale = 1.0 / math.sqrt(self.head_dim)
        self.embed_scale = math.sqrt(self.d)

    def new_cache(self, length):
        t = self.torch
        shape = (self.layers, self.kv_heads, length, self.head_dim)
        return {"k": t.zeros(shape), "v": t.zeros(shape), "length": length}

    def rms(self, x, weight):
        return x * self.torch.rsqrt(x.pow(2).mean(-1, keepdim=True) + self.eps) * weight

    def rotate(self, x, positions):
        t = self.torch
        angles = positions[:, None].float() * self.freqs[None, :]
        cos, sin = t.cos(angles), t.sin(angles)
        half = self.head_dim // 2
        a, b = x[..., :half], x[..., half:]
        return t.cat([a * cos - b * sin, b * cos + a * sin], dim=-1)

    def forward(self, ids, start, cache):
        """Logits of the last of `ids`, placed at `start`; the cache keeps their keys and values."""
        t = self.torch
        n = len(ids)
        x = self.embed[t.tensor(ids)] * self.embed_scale
        positions = t.arange(start, start + n)
        group = self.heads // self.kv_heads
        q_size, kv_size = self.heads * self.head_dim, self.kv_heads * self.head_dim
        end = start + n
        mask = None
        if n > 1:
            mask = t.full((n, end), float("-inf")).triu(start + 1)
        for i, block in enumerate(self.blocks):
            h = self.rms(x, block["in"]) @ block["qkv"]
            q = h[:, :q_size].view(n, self.heads, self.head_dim).transpose(0, 1)
            k = h[:, q_size:q_size + kv_size].view(n, self.kv_heads, self.head_dim).transpose(0, 1)
            v = h[:, q_size + kv_size:].view(n, self.kv_heads, self.head_dim).transpose(0, 1)
            q = self.rotate(q, positions)
            k = self.rotate(k, positions)
            cache["k"][i, :, start:end] = k
            cache["v"][i, :, start:end] = v
            keys = cache["k"][i, :, :end].repeat_interleave(group, dim=0)
            values = cache["v"][i, :, :end].repeat_interleave(group, dim=0)
            scores = (q @ keys.transpose(1, 2)) * self.scale
            if mask is not None:
                scores = scores + mask
            attended = (scores.softmax(-1) @ values).transpose(0, 1).reshape(n, q_size)
            x = x + attended @ block["o"]
            gate_up = self.rms(x, block["post"]) @ block["gate_up"]
            gate, up = gate_up.chunk(2, dim=-1)
            x = x + (t.nn.functional.gelu(gate, approximate="tanh") * up) @ block["down"]
        last = self.rms(x[-1], self.norm)
        return last @ self.head.t()


def main():
    model_dir = sys.argv[1] if len(sys.argv) > 1 else ""
    settings = {}
    config_path = os.path.join(model_dir, "model_config.json")
    if os.path.exists(config_path):
        with open(config_path, "r", encoding="utf-8") as f:
            settings = json.load(f)
    eos = set()
    if isinstance(settings.get("eos_token_id"), int):
        eos.add(settings["eos_token_id"])
    try:
        import sentencepiece
        import torch
    except Exception as e:
        not_ready(RUNTIME_MISSING % e)
    try:
        tokenizer = sentencepiece.SentencePieceProcessor(model_file=os.path.join(model_dir, "tokenizer.model"))
    except Exception as e:
        not_ready("couldn't load tokenizer: %s" % e)
    end = tokenizer.piece_to_id("<end_of_turn>")
    if end != tokenizer.unk_id():
        eos.add(end)
    try:
        with open(os.path.join(model_dir, "config.json"), "r", encoding="utf-8") as f:
            config = json.load(f)
        torch.set_grad_enabled(False)
        model = Model(config, load_weights(model_dir, torch), torch)
    except Exception as e:
        not_ready("couldn't load model: %s" % e)
    context = int(settings.get("context_length") or model.context)
    bos = settings.get("bos_token_id", 2)

    emit({"ready": True})
    for line in sys.stdin:
        line = line.strip()
        if not line:
            continue
        rid = None
        try:
            request = json.loads(line)
            rid = request.get("id")
            prompt = request.get("prompt") or ""
            history = request.get("history") or []
            limit = request.get("max_tokens", 512)
            ids = tokenizer.encode(build_prompt(prompt, history))
            if not ids or ids[0] != bos:
                ids = [bos] + ids
            if len(ids) >= context:
                ids = ids[-(context - 1):]
            cache = model.new_cache(context)
            token = int(model.forward(ids, 0, cache).argmax())
            pos = len(ids)
            produced = []
            printed = ""
            for _ in range(max(limit, 0)):
                if token in eos or pos >= context:
                    break
                produced.append(token)
                text = tokenizer.decode(produced)
                cuts = [text.find(m) for m in MARKERS if m in text]
                if cuts:
                    text = text[:min(cuts)]
                    if len(text) > len(printed):
                        emit({"id": rid, "token": text[len(printed):]})
                    break
                if len(text) > len(printed):
                    emit({"id": rid, "token": text[len(printed):]})
                    printed = text
                token = int(model.forward([token], pos, cache).argmax())
                pos += 1
            emit({"id": rid, "done": True})
        except Exception as e:
            emit({"id": rid, "error": str(e)})


if __name__ == "__main__":
    main()

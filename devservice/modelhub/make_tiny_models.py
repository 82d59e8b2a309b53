# Makes the model hub stand-in's tiny checkpoints, so that the daemons' real
# loading and generation code runs in tests. Argument: the output folder.
#
#   chat/     a decoder-only transformer of two layers in the chat model's
#             repository layout: config.json, model.safetensors (a JSON header
#             and raw little-endian tensors), model_config.json and a
#             sentencepiece tokenizer (tokenizer.model) trained on a short text.
#   whisper/  an encoder-decoder of the recognition model's architecture, one
#             layer each, as a checkpoint with "dims" and "model_state_dict"
#             (model.pt), and its tokenizer's rank file (multilingual.tiktoken:
#             base64 bytes and rank per line).
#
# The weights are random with a fixed seed: the answers are noise words, the
# same on every run.
import base64
import io
import json
import os
import struct
import sys

import sentencepiece as spm
import torch

TEXT = """The quick brown fox jumps over the lazy dog.
A small model answers questions on this computer without the network.
Speech turns into text, and text turns into speech again.
Please write a short note about the meeting tomorrow morning.
The weather is fine today, and the garden needs some water.
Open the settings, choose a model, and try a question in the field.
Numbers like one, two, three and four are words as well.
We read the file, split it into tokens, and count every piece.
"""

CHAT = {
    "architectures": ["GemmaForCausalLM"],
    "hidden_size": 64,
    "intermediate_size": 128,
    "num_hidden_layers": 2,
    "num_attention_heads": 4,
    "num_key_value_heads": 2,
    "head_dim": 16,
    "rms_norm_eps": 1e-6,
    "rope_theta": 10000.0,
    "max_position_embeddings": 256,
    "hidden_activation": "gelu_pytorch_tanh",
}

WHISPER = {
    "n_mels": 80,
    "n_audio_ctx": 1500,
    "n_audio_state": 64,
    "n_audio_head": 4,
    "n_audio_layer": 1,
    "n_text_ctx": 64,
    "n_text_state": 64,
    "n_text_head": 4,
    "n_text_layer": 1,
}
# Languages of the recognition model's tokenizer, in its order.
LANGUAGE_COUNT = 99
TIMESTAMP_COUNT = 1501


def safetensors_bytes(tensors):
    header = {}
    blobs = []
    offset = 0
    for name, tensor in tensors.items():
        data = tensor.contiguous().to(torch.float32).numpy().tobytes()
        header[name] = {"dtype": "F32", "shape": list(tensor.shape), "data_offsets": [offset, offset + len(data)]}
        blobs.append(data)
        offset += len(data)
    text = json.dumps(header, separators=(",", ":")).encode("utf-8")
    text += b" " * (-len(text) % 8)
    return struct.pack("<Q", len(text)) + text + b"".join(blobs)


def make_chat(folder, seed):
    os.makedirs(folder, exist_ok=True)
    corpus = os.path.join(folder, "corpus.txt")
    with open(corpus, "w", encoding="utf-8") as f:
        f.write(TEXT * 4)
    spm.SentencePieceTrainer.train(
        input=corpus, model_prefix=os.path.join(folder, "tokenizer"), vocab_size=400, model_type="bpe",
        pad_id=0, eos_id=1, bos_id=2, unk_id=3, user_defined_symbols=["<start_of_turn>", "<end_of_turn>"],
        character_coverage=1.0, byte_fallback=True, minloglevel=2)
    os.remove(corpus)
    os.remove(os.path.join(folder, "tokenizer.vocab"))
    tokenizer = spm.SentencePieceProcessor(model_file=os.path.join(folder, "tokenizer.model"))
    config = dict(CHAT, vocab_size=tokenizer.get_piece_size())
    generator = torch.Generator().manual_seed(seed)

    def rand(*shape):
        return torch.randn(*shape, generator=generator) * 0.5

    d, h, kv, hd, ff = (config["hidden_size"], config["num_attention_heads"], config["num_key_value_heads"],
                        config["head_dim"], config["intermediate_size"])
    tensors = {"model.embed_tokens.weight": rand(config["vocab_size"], d), "model.norm.weight": rand(d) * 0.1}
    for i in range(config["num_hidden_layers"]):
        p = "model.layers.%d." % i
        tensors[p + "input_layernorm.weight"] = rand(d) * 0.1
        tensors[p + "self_attn.q_proj.weight"] = rand(h * hd, d)
        tensors[p + "self_attn.k_proj.weight"] = rand(kv * hd, d)
        tensors[p + "self_attn.v_proj.weight"] = rand(kv * hd, d)
        tensors[p + "self_attn.o_proj.weight"] = rand(d, h * hd)
        tensors[p + "post_attention_layernorm.weight"] = rand(d) * 0.1
        tensors[p + "mlp.gate_proj.weight"] = rand(ff, d)
        tensors[p + "mlp.up_proj.weight"] = rand(ff, d)
        tensors[p + "mlp.down_proj.weight"] = rand(d, ff)
    # The end of a turn, control pieces and single bytes are never the
    # likeliest token: answers are words and run to their limit.
    head = tensors["model.embed_tokens.weight"].clone()
    for i in range(config["vocab_size"]):
        if tokenizer.is_byte(i) or tokenizer.is_control(i) or tokenizer.is_unknown(i) or i < 6:
            head[i] = 0.0
    tensors["lm_head.weight"] = head
    with open(os.path.join(folder, "model.safetensors"), "wb") as f:
        f.write(safetensors_bytes(tensors))
    with open(os.path.join(folder, "config.json"), "w", encoding="utf-8") as f:
        json.dump(config, f, indent=1)
    with open(os.path.join(folder, "model_config.json"), "w", encoding="utf-8") as f:
        json.dump({"eos_token_id": 1, "bos_token_id": 2, "context_length": 256}, f)


def rank_file():
    # Every byte first, then merges of frequent pairs of the text, as a
    # byte-level tokenizer's rank file has them.
    ranks = [bytes([b]) for b in range(256)]
    words = [(" " + w).encode("utf-8") for w in TEXT.split()]
    seen = set(ranks)
    for word in words:
        for n in range(2, len(word) + 1):
            piece = word[:n]
            if piece not in seen and len(ranks) < 400:
                seen.add(piece)
                ranks.append(piece)
    return b"".join(base64.b64encode(t) + b" " + str(i).encode() + b"\n" for i, t in enumerate(ranks)), len(ranks)


def make_whisper(folder, seed):
    os.makedirs(folder, exist_ok=True)
    ranks, count = rank_file()
    with open(os.path.join(folder, "multilingual.tiktoken"), "wb") as f:
        f.write(ranks)
    dims = dict(WHISPER, n_vocab=count + 2 + LANGUAGE_COUNT + 6 + TIMESTAMP_COUNT)
    generator = torch.Generator().manual_seed(seed)

    def rand(*shape):
        return torch.randn(*shape, generator=generator) * 0.2

    state = {}

    def block(prefix, n_state, cross):
        mlp = n_state * 4
        for name in ("attn",) + (("cross_attn",) if cross else ()):
            state[prefix + name + ".query.weight"] = rand(n_state, n_state)
            state[prefix + name + ".query.bias"] = rand(n_state)
            state[prefix + name + ".key.weight"] = rand(n_state, n_state)
            state[prefix + name + ".value.weight"] = rand(n_state, n_state)
            state[prefix + name + ".value.bias"] = rand(n_state)
            state[prefix + name + ".out.weight"] = rand(n_state, n_state)
            state[prefix + name + ".out.bias"] = rand(n_state)
            state[prefix + name + "_ln.weight"] = 1.0 + rand(n_state) * 0.1
            state[prefix + name + "_ln.bias"] = rand(n_state) * 0.1
        state[prefix + "mlp.0.weight"] = rand(mlp, n_state)
        state[prefix + "mlp.0.bias"] = rand(mlp)
        state[prefix + "mlp.2.weight"] = rand(n_state, mlp)
        state[prefix + "mlp.2.bias"] = rand(n_state)
        state[prefix + "mlp_ln.weight"] = 1.0 + rand(n_state) * 0.1
        state[prefix + "mlp_ln.bias"] = rand(n_state) * 0.1

    a, t = dims["n_audio_state"], dims["n_text_state"]
    state["encoder.conv1.weight"] = rand(a, dims["n_mels"], 3)
    state["encoder.conv1.bias"] = rand(a)
    state["encoder.conv2.weight"] = rand(a, a, 3)
    state["encoder.conv2.bias"] = rand(a)
    scales = torch.exp(-torch.log(torch.tensor(10000.0)) / (a // 2 - 1) * torch.arange(a // 2))
    angles = torch.arange(dims["n_audio_ctx"])[:, None] * scales[None, :]
    state["encoder.positional_embedding"] = torch.cat([torch.sin(angles), torch.cos(angles)], dim=1)
    for i in range(dims["n_audio_layer"]):
        block("encoder.blocks.%d." % i, a, False)
    state["encoder.ln_post.weight"] = torch.ones(a)
    state["encoder.ln_post.bias"] = torch.zeros(a)
    state["decoder.token_embedding.weight"] = rand(dims["n_vocab"], t)
    state["decoder.positional_embedding"] = rand(dims["n_text_ctx"], t)
    for i in range(dims["n_text_layer"]):
        block("decoder.blocks.%d." % i, t, True)
    state["decoder.ln.weight"] = torch.ones(t)
    state["decoder.ln.bias"] = torch.zeros(t)
    # Special tokens and single bytes never win, so a transcript is made of
    # the rank file's words.
    state["decoder.token_embedding.weight"][count:] *= 0.01
    state["decoder.token_embedding.weight"][:256] *= 0.01
    buffer = io.BytesIO()
    torch.save({"dims": dims, "model_state_dict": state}, buffer)
    with open(os.path.join(folder, "model.pt"), "wb") as f:
        f.write(buffer.getvalue())


def main():
    out = sys.argv[1]
    make_chat(os.path.join(out, "chat"), 51)
    make_whisper(os.path.join(out, "whisper"), 52)


if __name__ == "__main__":
    main()

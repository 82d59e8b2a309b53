#!/usr/bin/python3
# The on-device models' daemons against bare torch loops over the same
# checkpoints, in one run (ratios of the same run, so the machine's load
# counts on both sides):
#
#   chat:    tokens per second of llm_server.py (a request line in, token
#            lines out) against a plain greedy loop with a key-value cache;
#            goal: at least 0.9x.
#   whisper: time per second of audio of asr_server.py's Whisper backend (a
#            WAV file's path in, its text out) against a plain log-mel,
#            encoder and greedy decoder; goal: at most 1.15x. Both sides
#            answer once before the rounds (the daemon's first forward pays
#            torch's one-time set-up), and the CPU time of each side is
#            printed beside its wall time: on a loaded machine the wall
#            time is mostly the wait for a free core. These rounds run
#            in a fresh interpreter, as the daemon does.
#
#   /usr/bin/python3 bench/bench_local_models.py [rounds=5]
#
# The checkpoints are made here: the chat model a little larger than the
# stand-in's (so that the model, not Python, takes the time), the Whisper
# model the stand-in's own. Needs python3-torch and python3-sentencepiece.
import json
import math
import os
import statistics
import subprocess
import sys
import tempfile
import time
import wave

import torch

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "devservice", "modelhub"))
import make_tiny_models as maker  # noqa: E402

LLM = os.path.join(ROOT, "resources", "localmodels", "llm_server.py")
ASR = os.path.join(ROOT, "resources", "localmodels", "asr_server.py")
TOKENS = 64
AUDIO_SECONDS = 30


def start(args):
    # One thread on both sides: on a shared machine torch's pool of threads
    # makes the figures depend on the neighbours more than on the code.
    env = dict(os.environ, OMP_NUM_THREADS="1")
    process = subprocess.Popen([sys.executable] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True, bufsize=1, env=env)
    ready = json.loads(process.stdout.readline())
    if not ready.get("ready"):
        raise SystemExit("the daemon did not start: %s" % ready)
    return process


def ask(process, request):
    process.stdin.write(json.dumps(request) + "\n")
    process.stdin.flush()
    lines = []
    while True:
        line = json.loads(process.stdout.readline())
        lines.append(line)
        if line.get("id") == request["id"] and ("done" in line or "error" in line or "ok" in line):
            return lines


# ---- chat ------------------------------------------------------------------

def bare_chat(folder, prompt_ids, count):
    """A plain greedy loop over the checkpoint's tensors: no protocol, no text."""
    import struct
    with open(os.path.join(folder, "config.json")) as f:
        c = json.load(f)
    with open(os.path.join(folder, "model.safetensors"), "rb") as f:
        n = struct.unpack("<Q", f.read(8))[0]
        header = json.loads(f.read(n))
        blob = f.read()
    w = {}
    for name, e in header.items():
        a, b = e["data_offsets"]
        w[name] = torch.frombuffer(bytearray(blob[a:b]), dtype=torch.float32).reshape(e["shape"])
    # Each matrix laid out once for `x @ W`, as the daemon does at load.
    wt = {name: t.t().contiguous() for name, t in w.items() if t.dim() == 2}
    d, h, kv, hd, L = (c["hidden_size"], c["num_attention_heads"], c["num_key_value_heads"], c["head_dim"],
                       c["num_hidden_layers"])
    eps, theta = c["rms_norm_eps"], c["rope_theta"]
    freqs = 1.0 / (theta ** (torch.arange(0, hd // 2, dtype=torch.float32) / (hd // 2)))
    ctx = len(prompt_ids) + count + 1
    kc = torch.zeros(L, kv, ctx, hd)
    vc = torch.zeros(L, kv, ctx, hd)

    def rms(x, g):
        return x * torch.rsqrt(x.pow(2).mean(-1, keepdim=True) + eps) * (g + 1.0)

    def rope(x, pos):
        ang = pos[:, None].float() * freqs[None, :]
        x1, x2 = x[..., :hd // 2], x[..., hd // 2:]
        return torch.cat([x1 * ang.cos() - x2 * ang.sin(), x2 * ang.cos() + x1 * ang.sin()], -1)

    def step(ids, start):
        m = len(ids)
        x = w["model.embed_tokens.weight"][torch.tensor(ids)] * math.sqrt(d)
        pos = torch.arange(start, start + m)
        mask = torch.full((m, start + m), float("-inf")).triu(start + 1) if m > 1 else None
        for i in range(L):
            p = "model.layers.%d." % i
            y = rms(x, w[p + "input_layernorm.weight"])
            q = rope((y @ wt[p + "self_attn.q_proj.weight"]).view(m, h, hd).transpose(0, 1), pos)
            k = rope((y @ wt[p + "self_attn.k_proj.weight"]).view(m, kv, hd).transpose(0, 1), pos)
            v = (y @ wt[p + "self_attn.v_proj.weight"]).view(m, kv, hd).transpose(0, 1)
            kc[i, :, start:start + m] = k
            vc[i, :, start:start + m] = v
            keys = kc[i, :, :start + m].repeat_interleave(h // kv, 0)
            vals = vc[i, :, :start + m].repeat_interleave(h // kv, 0)
            s = q @ keys.transpose(1, 2) / math.sqrt(hd)
            if mask is not None:
                s = s + mask
            x = x + (s.softmax(-1) @ vals).transpose(0, 1).reshape(m, h * hd) @ wt[p + "self_attn.o_proj.weight"]
            y = rms(x, w[p + "post_attention_layernorm.weight"])
            g = torch.nn.functional.gelu(y @ wt[p + "mlp.gate_proj.weight"], approximate="tanh")
            x = x + (g * (y @ wt[p + "mlp.up_proj.weight"])) @ wt[p + "mlp.down_proj.weight"]
        return rms(x[-1], w["model.norm.weight"]) @ wt["lm_head.weight"]

    with torch.no_grad():
        begin = time.perf_counter()
        token = int(step(prompt_ids, 0).argmax())
        pos = len(prompt_ids)
        for _ in range(count - 1):
            token = int(step([token], pos).argmax())
            pos += 1
        return time.perf_counter() - begin


def bench_chat(folder, rounds):
    import sentencepiece
    daemon = start([LLM, folder])
    sp = sentencepiece.SentencePieceProcessor(model_file=os.path.join(folder, "tokenizer.model"))
    sys.path.insert(0, os.path.dirname(LLM))
    import llm_server
    prompt = "Please write a short note about the meeting tomorrow morning."
    ids = [2] + sp.encode(llm_server.build_prompt(prompt, []))
    daemon_rates, bare_rates = [], []
    for r in range(rounds):
        begin = time.perf_counter()
        lines = ask(daemon, {"id": r + 1, "prompt": prompt, "history": [], "max_tokens": TOKENS})
        elapsed = time.perf_counter() - begin
        pieces = [l for l in lines if "token" in l]
        if not lines[-1].get("done"):
            raise SystemExit("the daemon failed: %s" % lines[-1])
        daemon_rates.append(TOKENS / elapsed)
        bare_rates.append(TOKENS / bare_chat(folder, ids, TOKENS))
        print("  chat round %d: daemon %.1f tok/s (%d pieces), bare %.1f tok/s"
              % (r + 1, daemon_rates[-1], len(pieces), bare_rates[-1]), flush=True)
    daemon.stdin.close()
    daemon.wait()
    return statistics.median(daemon_rates), statistics.median(bare_rates)


# ---- whisper ---------------------------------------------------------------

def process_cpu_seconds(pid):
    """User and system time of a process so far (from /proc, in clock ticks)."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def bench_whisper(folder, wav, rounds):
    sys.argv = [ASR, "whisper", folder]
    sys.path.insert(0, os.path.dirname(ASR))
    import asr_server
    daemon = start([ASR, "whisper", folder])
    model = asr_server.Whisper(folder, torch)
    tk = model.tokens
    with wave.open(wav) as f:
        samples = torch.frombuffer(bytearray(f.readframes(f.getnframes())), dtype=torch.int16).float() / 32768.0

    def bare():
        # The same network as plain calls: features, encoder, greedy decoder.
        with torch.no_grad():
            begin, cpu = time.perf_counter(), time.process_time()
            audio = model.encode(model.log_mel(samples))
            cache = model.decoder_cache(audio)
            ids = [tk.sot, tk.languages["en"], tk.transcribe, tk.no_timestamps]
            logits = model.decode_step(ids, 0, cache)
            offset = len(ids)
            for step in range(model.dims["n_text_ctx"] // 2):
                logits[tk.eot + 1:] = float("-inf")
                if step == 0:  # the daemon's rules: no empty text, no blank first
                    logits[tk.eot] = float("-inf")
                    blank = tk.ranks.get(b" ")
                    if blank is not None:
                        logits[blank] = float("-inf")
                token = int(logits.argmax())
                if token == tk.eot:
                    break
                logits = model.decode_step([token], offset, cache)
                offset += 1
            return time.perf_counter() - begin, time.process_time() - cpu

    def served(r):
        cpu = process_cpu_seconds(daemon.pid)
        begin = time.perf_counter()
        lines = ask(daemon, {"id": r + 1, "audio": wav, "language": "en"})
        elapsed = time.perf_counter() - begin
        if not lines[-1].get("ok"):
            raise SystemExit("the daemon failed: %s" % lines[-1])
        return elapsed, process_cpu_seconds(daemon.pid) - cpu

    # One request each before the rounds: the daemon is a fresh process whose
    # first forward pays torch's one-time set-up, which the bench's process
    # (warm from the chat rounds) no longer does.
    served(-1)
    bare()
    daemon_times, bare_times, daemon_cpu, bare_cpu = [], [], [], []
    for r in range(rounds):
        # Turn about: a side that always goes second would always find the
        # caches the other side left.
        if r % 2:
            wall, cpu = bare()
            bare_times.append(wall / AUDIO_SECONDS)
            bare_cpu.append(cpu / AUDIO_SECONDS)
        wall, cpu = served(r)
        daemon_times.append(wall / AUDIO_SECONDS)
        daemon_cpu.append(cpu / AUDIO_SECONDS)
        if r % 2 == 0:
            wall, cpu = bare()
            bare_times.append(wall / AUDIO_SECONDS)
            bare_cpu.append(cpu / AUDIO_SECONDS)
        print("  whisper round %d: daemon %.1f ms (CPU %.1f ms), bare %.1f ms (CPU %.1f ms) per second of audio"
              % (r + 1, daemon_times[-1] * 1000, daemon_cpu[-1] * 1000, bare_times[-1] * 1000, bare_cpu[-1] * 1000),
              flush=True)
    daemon.stdin.close()
    daemon.wait()
    print("  whisper: median of the rounds' own ratios %.2fx (CPU time %.2fx)"
          % (statistics.median(d / b for d, b in zip(daemon_times, bare_times)),
             statistics.median(d / b for d, b in zip(daemon_cpu, bare_cpu))), flush=True)
    return (statistics.median(daemon_times), statistics.median(bare_times), statistics.median(daemon_cpu),
            statistics.median(bare_cpu))


def whisper_in_fresh_process(work, rounds):
    """The Whisper rounds in an interpreter of their own, as fresh as the
    daemon's: after the chat rounds this process's memory and caches are laid
    out for the chat model, and its bare forward ran faster than the same code
    in a new process (CPU time 1.14-1.30x in the daemon's disfavour)."""
    child = subprocess.Popen([sys.executable, os.path.abspath(__file__), "--whisper", work, str(rounds)],
                             stdout=subprocess.PIPE, text=True)
    last = None
    for line in child.stdout:
        if line.startswith("{"):
            last = json.loads(line)
        else:
            print(line, end="", flush=True)
    if child.wait() != 0 or last is None:
        raise SystemExit("the Whisper rounds failed")
    return last["daemon"], last["bare"], last["daemon_cpu"], last["bare_cpu"]


def whisper_main(work, rounds):
    torch.set_grad_enabled(False)
    torch.set_num_threads(1)
    daemon, bare, daemon_cpu, bare_cpu = bench_whisper(os.path.join(work, "whisper"),
                                                       os.path.join(work, "speech.wav"), rounds)
    print(json.dumps({"daemon": daemon, "bare": bare, "daemon_cpu": daemon_cpu, "bare_cpu": bare_cpu}), flush=True)


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--whisper":
        whisper_main(sys.argv[2], int(sys.argv[3]))
        return
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    work = tempfile.mkdtemp(prefix="bench-local-models-")
    maker.CHAT.update({"hidden_size": 384, "intermediate_size": 1024, "num_hidden_layers": 4,
                       "num_attention_heads": 6, "num_key_value_heads": 2, "head_dim": 64})
    maker.make_chat(os.path.join(work, "chat"), 7)
    maker.make_whisper(os.path.join(work, "whisper"), 8)
    wav = os.path.join(work, "speech.wav")
    subprocess.run(["sox", "-n", "-r", "16000", "-c", "1", "-b", "16", wav, "synth", str(AUDIO_SECONDS),
                    "pinknoise", "vol", "0.3"], check=True)
    torch.set_grad_enabled(False)
    torch.set_num_threads(1)
    chat_daemon, chat_bare = bench_chat(os.path.join(work, "chat"), rounds)
    whisper_daemon, whisper_bare, whisper_daemon_cpu, whisper_bare_cpu = whisper_in_fresh_process(work, rounds)
    print("chat: daemon %.1f tok/s, bare loop %.1f tok/s: %.2fx (goal >= 0.9x)"
          % (chat_daemon, chat_bare, chat_daemon / chat_bare))
    print("whisper: daemon %.1f ms, bare forward %.1f ms per second of audio: %.2fx (goal <= 1.15x)"
          % (whisper_daemon * 1000, whisper_bare * 1000, whisper_daemon / whisper_bare))
    print("whisper CPU time: daemon %.1f ms, bare forward %.1f ms per second of audio: %.2fx"
          % (whisper_daemon_cpu * 1000, whisper_bare_cpu * 1000, whisper_daemon_cpu / whisper_bare_cpu))


if __name__ == "__main__":
    main()

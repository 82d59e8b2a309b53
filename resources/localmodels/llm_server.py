# On-device chat model daemon of Vantorix. Argument: the model folder. One
# JSON object per line on standard input ({"id": n, "prompt": "...",
# "history": [{"role": ..., "content": ...}], "max_tokens": 512}); on standard
# output a ready line first, then per request token lines {"id": n, "token":
# "..."} and {"id": n, "done": true}, or {"id": n, "error": "..."}.
import json
import os
import sys

NATIVE_REMARK = "running this build needs the application's native runtime."
MASK_VALUE = -65504.0


def emit(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def not_ready(text):
    emit({"ready": False, "error": text})
    sys.exit(0)


def classify(name):
    n = name.lower()
    if n in ("input_ids", "input_id", "tokens", "token_ids", "input"):
        return "ids"
    if "position" in n or n in ("current_pos", "ring_pos", "positions"):
        return "position"
    if "update" in n or "write" in n:
        return "update"
    if "causal" in n or "attention" in n or "mask" in n:
        return "causal"
    return None


def build_prompt(prompt, history):
    text = ""
    for entry in history:
        role = "model" if entry.get("role") == "assistant" else "user"
        content = (entry.get("content") or "").strip()
        text += "<start_of_turn>" + role + "\n" + content + "<end_of_turn>\n"
    text += "<start_of_turn>user\n" + prompt.strip() + "<end_of_turn>\n<start_of_turn>model\n"
    return text


def main():
    model_dir = sys.argv[1] if len(sys.argv) > 1 else ""
    settings = {}
    config = os.path.join(model_dir, "model_config.json")
    if os.path.exists(config):
        with open(config, "r", encoding="utf-8") as f:
            settings = json.load(f)
    eos = set()
    if isinstance(settings.get("eos_token_id"), int):
        eos.add(settings["eos_token_id"])
    try:
        from tokenizers import Tokenizer
    except Exception as e:
        not_ready("tokenizers not installed: %s" % e)
    path = os.path.join(model_dir, "hf_model", "tokenizer.json")
    if not os.path.exists(path):
        path = os.path.join(model_dir, "tokenizer.json")
    try:
        tokenizer = Tokenizer.from_file(path)
    except Exception as e:
        not_ready("couldn't load tokenizer: %s" % e)
    try:
        end = tokenizer.token_to_id("<end_of_turn>")
        if end is not None:
            eos.add(end)
    except Exception:
        pass
    try:
        import numpy as np
        import coremltools as ct
    except Exception as e:
        not_ready("coremltools not installed: %s" % e)
    units = os.environ.get("VX_LLM_COMPUTE", "CPU_AND_GPU")
    if units not in ("ALL", "CPU_ONLY", "CPU_AND_GPU", "CPU_AND_NE"):
        units = "CPU_AND_GPU"
    try:
        model = ct.models.MLModel(os.path.join(model_dir, "model.mlpackage"),
                                  compute_units=getattr(ct.ComputeUnit, units))
    except Exception as e:
        not_ready("couldn't load model: %s" % e)
    spec = model.get_spec()
    inputs = {}
    unknown = []
    names = []
    for item in spec.description.input:
        names.append(item.name)
        role = classify(item.name)
        if role is None:
            unknown.append(item.name)
        else:
            inputs[role] = item
    if "ids" not in inputs:
        not_ready("This CoreML build expects pre-computed embeddings, not token "
                  "ids (inputs: %s). " % ", ".join(names) + NATIVE_REMARK)
    if unknown:
        not_ready("Unsupported model inputs (%s); " % ", ".join(unknown) + NATIVE_REMARK)

    def shape(item):
        return list(item.type.multiArrayType.shape)

    context = 0
    for role in ("causal", "update"):
        if role in inputs:
            dims = [d for d in shape(inputs[role]) if d > 1]
            if dims:
                context = max(dims)
                break
    if not context:
        context = int(settings.get("context_length") or 512)
    stateful = len(getattr(spec.description, "state", [])) > 0
    bos = settings.get("bos_token_id", 2)
    outputs = [o.name for o in spec.description.output]

    def step(token, pos, state):
        feed = {}
        ids_shape = shape(inputs["ids"]) or [1]
        feed[inputs["ids"].name] = np.full(ids_shape, token, dtype=np.int32)
        if "position" in inputs:
            feed[inputs["position"].name] = np.full(shape(inputs["position"]) or [1], pos, dtype=np.int32)
        if "causal" in inputs:
            mask = np.zeros(shape(inputs["causal"]), dtype=np.float16)
            mask[..., pos + 1:context] = MASK_VALUE
            feed[inputs["causal"].name] = mask
        if "update" in inputs:
            s = shape(inputs["update"])
            update = np.zeros(s, dtype=np.float16)
            axis = s.index(context) if context in s else len(s) - 1
            index = [0] * len(s)
            index[axis] = pos
            update[tuple(index)] = 1.0
            feed[inputs["update"].name] = update
        result = model.predict(feed, state) if stateful else model.predict(feed)
        if "token_id" in result:
            return int(np.asarray(result["token_id"]).reshape(-1)[-1])
        for name in outputs:
            if name != "token_id" and name in result:
                return int(np.argmax(np.asarray(result[name]).reshape(-1)))
        return None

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
            ids = tokenizer.encode(build_prompt(prompt, history)).ids
            if not ids or ids[0] != bos:
                ids = [bos] + ids
            if len(ids) >= context:
                ids = ids[-(context - 1):]
            state = model.make_state() if stateful else None
            token = None
            for pos, tid in enumerate(ids):
                token = step(tid, pos, state)
            pos = len(ids)
            produced = []
            printed = ""
            for _ in range(max(limit, 0)):
                if token is None or token in eos or pos >= context:
                    break
                produced.append(token)
                text = tokenizer.decode(produced)
                cuts = [text.find(m) for m in ("<end_of_turn>", "<eos>", "<start_of_turn>") if m in text]
                if cuts:
                    text = text[:min(cuts)]
                    if len(text) > len(printed):
                        emit({"id": rid, "token": text[len(printed):]})
                    break
                if len(text) > len(printed):
                    emit({"id": rid, "token": text[len(printed):]})
                    printed = text
                token = step(token, pos, state)
                pos += 1
            emit({"id": rid, "done": True})
        except Exception as e:
            emit({"id": rid, "error": str(e)})


if __name__ == "__main__":
    main()

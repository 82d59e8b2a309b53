# Stand-in for the model runtime package, for tests of the chat model's script
# on machines without it. The "model" takes one token id per step and answers
# "Hello from this computer." (the ids of tokenizers.py), then the end of its
# turn; any prompt gets the same answer.
import os

_CHAIN = {3: 4, 4: 5, 5: 6, 6: 1}


class ComputeUnit:
    ALL = "ALL"
    CPU_ONLY = "CPU_ONLY"
    CPU_AND_GPU = "CPU_AND_GPU"
    CPU_AND_NE = "CPU_AND_NE"


class _Record:
    def __init__(self, **fields):
        self.__dict__.update(fields)


class _Model:
    def __init__(self, path, compute_units=None):
        if not os.path.exists(os.path.join(path, "Manifest.json")):
            raise FileNotFoundError(path)

    def get_spec(self):
        ids = _Record(name="input_ids", type=_Record(multiArrayType=_Record(shape=[1, 1])))
        return _Record(description=_Record(input=[ids], output=[_Record(name="token_id")], state=[]))

    def predict(self, feed, state=None):
        token = int(list(feed["input_ids"])[-1])
        return {"token_id": [_CHAIN.get(token, 3)]}


class models:
    MLModel = _Model

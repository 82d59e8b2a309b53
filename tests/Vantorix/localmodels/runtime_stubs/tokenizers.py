# Stand-in for the tokenizer package, for tests of the chat model's script on
# machines without it: whitespace-separated pieces get ids of their own in
# order of first sight; the model's reply pieces (see coremltools.py) have
# fixed ids, and "<end_of_turn>" is id 1.
REPLY = {3: "Hello", 4: " from", 5: " this", 6: " computer."}
END_OF_TURN = 1


class _Encoding:
    def __init__(self, ids):
        self.ids = ids


class Tokenizer:
    def __init__(self):
        self._ids = {}

    @staticmethod
    def from_file(path):
        with open(path, "r", encoding="utf-8") as f:
            f.read()
        return Tokenizer()

    def token_to_id(self, token):
        return END_OF_TURN if token == "<end_of_turn>" else None

    def encode(self, text):
        ids = [2]
        for piece in text.split():
            ids.append(self._ids.setdefault(piece, 100 + len(self._ids)))
        return _Encoding(ids)

    def decode(self, ids):
        return "".join(REPLY.get(i, "") for i in ids)

# Stand-in for the few array calls the chat model's script makes with a model
# whose only input is one token id (coremltools.py), for machines without numpy.
int32 = "int32"
float16 = "float16"


class _Array(list):
    def reshape(self, *shape):
        return self


def full(shape, value, dtype=None):
    count = 1
    for d in shape:
        count *= d
    return _Array([value] * count)


def asarray(values):
    return values if isinstance(values, _Array) else _Array(values if isinstance(values, (list, tuple)) else [values])


def argmax(values):
    values = asarray(values)
    return max(range(len(values)), key=values.__getitem__)

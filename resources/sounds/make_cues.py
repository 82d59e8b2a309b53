#!/usr/bin/env python3
"""Writes dictation_start.wav, dictation_stop.wav and approval_glass.wav: 16-bit mono PCM at 44.1 kHz.

Each note is a 60 ms sine burst with a 2 ms linear attack and an exponential
decay (12 ms time constant) at peak 0.45, added into a 11245-sample buffer:
start = 720 Hz at 0.045 s then 1080 Hz at 0.145 s; stop = 1080 Hz at 0.03 s
then 720 Hz at 0.128 s. The cues are meant to play 1.5 times faster than
written, with their pitch unchanged; the player has no rate control, so the
files hold them at that speed already: every time divided by 1.5.
"""
import math
import os
import struct
import wave

RATE = 44100
SPEED = 1.5
LENGTH = 11245
NOTE = 2646            # samples of one note: 60 ms
ATTACK = 0.002
DECAY = 0.012
PEAK = 0.45


def cue(notes):
    length = int(LENGTH / SPEED)
    buf = [0.0] * length
    for frequency, start in notes:
        first = math.floor(start / SPEED * RATE)
        for j in range(int(NOTE / SPEED)):
            i = first + j
            if i >= length:
                break
            t = j / RATE                  # played time
            u = t * SPEED                 # written time: the envelope's
            buf[i] += math.sin(2 * math.pi * frequency * t) * min(1.0, u / ATTACK) * math.exp(-u / DECAY) * PEAK
    out = bytearray()
    for v in buf:
        if v >= 1:
            s = 32766
        else:
            s = int(max(v, -1.0) * 32766)
        out += struct.pack('<h', s)
    return bytes(out)


def write(path, data):
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def glass():
    """A struck glass: three partials (1318.5 Hz and its near-harmonics) with a
    2 ms attack and exponential decays of 150, 70 and 35 ms, 0.45 s long, peak 0.4."""
    length = int(0.45 * RATE)
    partials = [(1318.5, 1.0, 0.150), (2637.0, 0.45, 0.070), (3960.0, 0.2, 0.035)]
    total = sum(a for _, a, _ in partials)
    out = bytearray()
    for i in range(length):
        t = i / RATE
        v = sum(a * math.sin(2 * math.pi * f * t) * math.exp(-t / d) for f, a, d in partials)
        v = v / total * 0.4 * min(1.0, t / ATTACK)
        out += struct.pack('<h', int(max(-1.0, min(v, 1.0)) * 32766))
    return bytes(out)


here = os.path.dirname(os.path.abspath(__file__))
write(os.path.join(here, 'dictation_start.wav'), cue([(720, 0.045), (1080, 0.145)]))
write(os.path.join(here, 'dictation_stop.wav'), cue([(1080, 0.03), (720, 0.128)]))
write(os.path.join(here, 'approval_glass.wav'), glass())

#!/usr/bin/env python3
"""Writes the two short order sounds of the terminal beside this script.

order_placed_successfully.wav: two rising soft tones.
order_placed_failed.wav: two falling, lower tones.

Both are 16-bit mono PCM at 44.1 kHz, synthesised here (sine tones with a
short attack and an exponential release), so the files are our own. Run it
again after changing a tone; the output is byte-for-byte reproducible.
"""

import math
import os
import struct
import wave

RATE = 44100


def tone(frequency, seconds, volume):
    samples = []
    count = int(RATE * seconds)
    attack = int(RATE * 0.006)
    for i in range(count):
        t = i / RATE
        envelope = min(1.0, i / attack) * math.exp(-5.0 * t / seconds)
        # A touch of the octave makes the tone rounder on small speakers.
        value = math.sin(2 * math.pi * frequency * t) + 0.25 * math.sin(4 * math.pi * frequency * t)
        samples.append(volume * envelope * value / 1.25)
    return samples


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(name, samples):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


write("order_placed_successfully.wav", tone(880.0, 0.09, 0.45) + silence(0.02) + tone(1318.5, 0.16, 0.45))
write("order_placed_failed.wav", tone(392.0, 0.12, 0.5) + silence(0.03) + tone(293.7, 0.22, 0.5))

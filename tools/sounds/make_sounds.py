#!/usr/bin/env python3
"""Writes the sounds the program plays by file name into resources/ring/.

yom.wav is the speaker test's chime, which the settings play in a loop on the chosen speaker: two
bell strokes, high then low (C6, G5), each a fundamental with a soft fifth partial above it,
fading out; its end fades to silence, so the loop does not click. join.wav and leave.wav are the
tones played when someone joins or leaves (where the settings ask for them): two short strokes,
rising (E5, A5) for a join, falling (A5, E5) for a leave. 24 kHz, mono, 16-bit PCM.

Usage: tools/sounds/make_sounds.py [SOURCE_DIR]
"""
import math
import os
import struct
import sys
import wave

RATE = 24000


def bell(hz, start, length, out):
    """Adds a bell stroke at `start` seconds lasting `length` seconds to the samples in `out`."""
    first = int(start * RATE)
    for i in range(int(length * RATE)):
        if first + i >= len(out):
            break
        t = i / RATE
        attack = min(1.0, t / 0.004)
        body = math.exp(-t / 0.30) * math.sin(2 * math.pi * hz * t)
        partial = 0.25 * math.exp(-t / 0.12) * math.sin(2 * math.pi * hz * 3 * t)
        out[first + i] += 0.45 * attack * (body + partial)


def chime():
    seconds = 1.2
    out = [0.0] * int(seconds * RATE)
    bell(1046.5, 0.0, seconds, out)
    bell(783.99, 0.28, seconds, out)
    fade = int(0.08 * RATE)
    for i in range(fade):
        out[len(out) - fade + i] *= 1.0 - (i + 1) / fade
    return out


def two_notes(first_hz, second_hz):
    seconds = 0.6
    out = [0.0] * int(seconds * RATE)
    bell(first_hz, 0.0, seconds, out)
    bell(second_hz, 0.14, seconds, out)
    fade = int(0.05 * RATE)
    for i in range(fade):
        out[len(out) - fade + i] *= 1.0 - (i + 1) / fade
    return [0.6 * v for v in out]


def write(path, samples):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    ring = os.path.join(source, "resources", "ring")
    write(os.path.join(ring, "yom.wav"), chime())
    write(os.path.join(ring, "join.wav"), two_notes(659.25, 880.0))
    write(os.path.join(ring, "leave.wav"), two_notes(880.0, 659.25))


if __name__ == "__main__":
    main()

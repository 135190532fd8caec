#!/usr/bin/env python3
"""Writes CookingAlert.wav: the chime a waiter's device plays when the kitchen finishes an order.

Two bell-like notes (E6 then C6) with a few overtones and an exponential decay, 16-bit mono
at 22,050 Hz. Run it from this folder to rebuild the file.
"""
import math
import struct
import wave

RATE = 22050


def bell(freq, start, length, volume):
    partials = [(1.0, 1.0), (2.0, 0.35), (3.0, 0.12), (4.2, 0.06)]
    out = []
    for i in range(int(length * RATE)):
        t = i / RATE
        env = math.exp(-t * 5.0) * min(1.0, t * 400)  # 2.5 ms attack, then decay
        s = sum(a * math.sin(2 * math.pi * freq * m * t) for m, a in partials)
        out.append((start + i, volume * env * s / 1.53))
    return out


def main():
    total = int(1.1 * RATE)
    buf = [0.0] * total
    for note in (bell(1318.5, 0, 0.9, 0.55), bell(1046.5, int(0.22 * RATE), 0.88, 0.55)):
        for pos, v in note:
            if pos < total:
                buf[pos] += v
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(v * 32767)))) for v in buf)
    with wave.open("CookingAlert.wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


if __name__ == "__main__":
    main()

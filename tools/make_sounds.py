#!/usr/bin/env python3
"""Synthesises the game's sound effects into assets/sounds/*.wav: 16-bit mono PCM at 11,025 Hz,
short enough to stay a few kilobytes each. Standard library only; the noise comes from a seeded
generator, so every run writes the same files.

    python3 tools/make_sounds.py [ASSETS_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 11025


def envelope(t, attack, decay_time):
    """A fast rise over `attack` seconds, then an exponential fall with time constant `decay_time`."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay_time)


class Noise:
    """White noise through a one-pole low-pass filter; `cutoff` is 0..1 (1: unfiltered)."""

    def __init__(self, seed, cutoff):
        self.rng = random.Random(seed)
        self.cutoff = cutoff
        self.value = 0.0

    def next(self):
        self.value += (self.rng.uniform(-1, 1) - self.value) * self.cutoff
        return self.value


def sweep(duration, f0, f1, shape, env, seed=1, noise=0.0, cutoff=1.0, gain=0.8):
    """A tone gliding from f0 to f1 Hz (exponentially), with optional noise, shaped by env(t)."""
    n = int(duration * RATE)
    out = []
    phase = 0.0
    hiss = Noise(seed, cutoff)
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (t / duration)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            tone = math.sin(phase)
        elif shape == "square":
            tone = 1.0 if math.sin(phase) >= 0 else -1.0
        else:  # saw
            tone = ((phase / math.pi) % 2.0) - 1.0
        out.append((tone * (1 - noise) + hiss.next() * noise) * env(t) * gain)
    return out


def notes(sequence, note_length, tail, shape="sine", gain=0.55, vibrato=0.0):
    """Notes (Hz) one after another, each ringing for `tail` seconds; overlapping tails add up."""
    total = note_length * (len(sequence) - 1) + tail
    out = [0.0] * int(total * RATE)
    for k, f in enumerate(sequence):
        start = int(k * note_length * RATE)
        for i in range(int(tail * RATE)):
            t = i / RATE
            phase = 2 * math.pi * f * t + vibrato * math.sin(2 * math.pi * 6 * t)
            tone = math.sin(phase) + 0.3 * math.sin(2 * phase) if shape == "sine" else ((f * t * 2) % 2.0) - 1.0
            if start + i < len(out):
                out[start + i] += tone * envelope(t, 0.01, tail / 4) * gain
    return out


def fade_out(samples, seconds=0.02):
    """Ends every sound at silence, so that it never clicks when it stops."""
    n = min(len(samples), int(seconds * RATE))
    for i in range(n):
        samples[-1 - i] *= i / n
    return samples


def write_wav(path, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = min(1.0, 0.95 / peak)
    frames = b"".join(struct.pack("<h", int(round(s * scale * 32767))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


SOUNDS = {
    # An enemy takes a hit: a dull tick.
    "hit": lambda: sweep(0.06, 900, 300, "square", lambda t: envelope(t, 0.002, 0.012), seed=2, noise=0.6, cutoff=0.5),
    # Deaths: a small pop, and a low thud for the big ones.
    "death_small": lambda: sweep(0.22, 880, 180, "sine", lambda t: envelope(t, 0.004, 0.06), seed=3, noise=0.25, cutoff=0.4),
    "death_big": lambda: sweep(0.42, 160, 38, "sine", lambda t: envelope(t, 0.006, 0.12), seed=4, noise=0.45, cutoff=0.12, gain=1.0),
    # Shots: the twin gun's crack, the bolt thrower's zap, the mortar's thump.
    "shot_twin": lambda: sweep(0.08, 2400, 700, "square", lambda t: envelope(t, 0.001, 0.015), seed=5, noise=0.7, cutoff=0.8, gain=0.6),
    "shot_bolt": lambda: sweep(0.16, 1800, 500, "saw", lambda t: envelope(t, 0.003, 0.05), seed=6, noise=0.1, gain=0.5),
    "shot_mortar": lambda: sweep(0.28, 110, 45, "sine", lambda t: envelope(t, 0.003, 0.07), seed=7, noise=0.5, cutoff=0.2, gain=1.0),
    # The mortar shell's blast.
    "explosion": lambda: sweep(0.5, 90, 30, "sine", lambda t: envelope(t, 0.004, 0.13), seed=8, noise=0.8, cutoff=0.1, gain=1.0),
    # A coin paid for a kill.
    "coin": lambda: notes([1568, 2093], 0.05, 0.12, gain=0.4),
    # The match's cues: a horn for a wave, a chime when one is cleared, a fanfare for the win.
    "wave_start": lambda: notes([220, 330], 0.18, 0.42, shape="saw", gain=0.35, vibrato=0.3),
    "wave_cleared": lambda: notes([523, 659, 784], 0.09, 0.36),
    "victory": lambda: notes([523, 659, 784, 1047], 0.13, 0.5),
    # A supply crate lands: a wooden knock over a low thud.
    "crate_land": lambda: sweep(0.3, 140, 55, "sine", lambda t: envelope(t, 0.002, 0.06), seed=9, noise=0.6, cutoff=0.3, gain=0.9),
}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    out = os.path.join(assets, "sounds")
    os.makedirs(out, exist_ok=True)
    for name, make in SOUNDS.items():
        write_wav(os.path.join(out, name + ".wav"), fade_out(make()))
    print("make_sounds: %d sounds in %s" % (len(SOUNDS), out))


if __name__ == "__main__":
    main()

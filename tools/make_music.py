#!/usr/bin/env python3
"""Composes the game's two looping music tracks into assets/sounds/music_menu.wav and
music_match.wav: 16-bit mono PCM at 22,050 Hz. Each is a melody over a chord progression with a
bass line and a drum beat, written bar by bar, and loops without a seam: notes that ring past the
last bar wrap round to the start. Standard library only; the melody's choices and the noise come
from seeded generators, so every run writes the same files.

The tracks peak well below full scale, and the scene plays them at a low volume, so that the
sound effects stay on top.

    python3 tools/make_music.py [ASSETS_DIR]
"""
import math
import os
import random
import struct
import sys
import wave

RATE = 22050
PEAK = 0.5  # of full scale, after mixing

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def midi(name):
    """'A4' -> 69, 'C#5' -> 73, 'Bb3' -> 58."""
    pitch = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        pitch, rest = pitch + 1, rest[1:]
    elif rest.startswith("b"):
        pitch, rest = pitch - 1, rest[1:]
    return 12 * (int(rest) + 1) + pitch


def hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


class Track:
    """A loop of `bars` bars of 4 beats at `bpm`; everything added wraps round its end."""

    def __init__(self, bpm, bars):
        self.beat = 60.0 / bpm
        self.length = int(round(bars * 4 * self.beat * RATE))
        self.samples = [0.0] * self.length

    def add(self, start_beat, voice):
        start = int(round(start_beat * self.beat * RATE))
        out, n = self.samples, self.length
        for i, v in enumerate(voice):
            out[(start + i) % n] += v

    def normalised(self):
        top = max(abs(s) for s in self.samples) or 1.0
        return [s * PEAK / top for s in self.samples]


def adsr(i, n, attack, release):
    """Linear attack over `attack` samples, a hold, and a linear release over the last `release`."""
    if i < attack:
        return i / attack
    if i > n - release:
        return max(0.0, (n - i) / release)
    return 1.0


def tone(freq, seconds, shape, gain, attack=0.01, release=0.08, decay=None, vibrato=0.0):
    n = int(seconds * RATE)
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq * (1 + vibrato * math.sin(2 * math.pi * 5.5 * t) * min(1.0, t / 0.3))
        phase = (phase + f / RATE) % 1.0
        if shape == "triangle":
            w = 4 * abs(phase - 0.5) - 1
        elif shape == "pulse":
            w = 0.8 if phase < 0.3 else -0.34
        elif shape == "saw":
            w = 2 * phase - 1
        else:
            w = math.sin(2 * math.pi * phase) + 0.25 * math.sin(4 * math.pi * phase)
        env = adsr(i, n, a, r)
        if decay:
            env *= math.exp(-t / decay)
        out.append(w * env * gain)
    return out


def lowpass(samples, cutoff):
    """One-pole low-pass; `cutoff` 0..1 (1: unfiltered)."""
    y = 0.0
    out = []
    for s in samples:
        y += (s - y) * cutoff
        out.append(y)
    return out


def kick(gain):
    n = int(0.22 * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / RATE
        f = 48 + 90 * math.exp(-t / 0.03)
        phase += 2 * math.pi * f / RATE
        out.append(math.sin(phase) * math.exp(-t / 0.07) * gain)
    return out


def snare(rng, gain):
    n = int(0.18 * RATE)
    out, y = [], 0.0
    for i in range(n):
        t = i / RATE
        y += (rng.uniform(-1, 1) - y) * 0.6
        body = math.sin(2 * math.pi * 190 * t) * math.exp(-t / 0.03)
        out.append((y * 0.8 + body * 0.5) * math.exp(-t / 0.05) * gain)
    return out


def hat(rng, gain, length=0.05):
    n = int(length * RATE)
    out, last = [], 0.0
    for i in range(n):
        t = i / RATE
        s = rng.uniform(-1, 1)
        out.append((s - last) * 0.5 * math.exp(-t / (length / 4)) * gain)  # a crude high-pass
        last = s
    return out


def chord_notes(root, quality):
    third = 3 if quality == "m" else 4
    return [root, root + third, root + 7]


def melody(rng, progression, scale, motif_bars, phrase):
    """Notes (beat, length, midi) over the progression: a motif per phrase of bars, repeated with
    a changed ending, mostly chord tones on strong beats and scale steps between."""
    notes = []
    for start in range(0, len(progression), phrase):
        motif = []
        for bar in range(motif_bars):
            root, quality = progression[(start + bar) % len(progression)]
            tones = [n + 60 + 12 * k for n in chord_notes(root, quality) for k in (0, 1)]
            tones = [n for n in tones if 64 <= n <= 84]
            beat = 0.0
            for length in rng.choice([[1, 1, 1, 1], [1.5, 0.5, 1, 1], [2, 1, 1], [1, 0.5, 0.5, 2], [0.5, 0.5, 1, 2]]):
                if beat in (0.0, 2.0) or rng.random() < 0.5:
                    n = rng.choice(tones)
                else:
                    n = rng.choice([s for s in scale if 64 <= s <= 84])
                motif.append((bar * 4 + beat, length, n))
                beat += length
        for repeat in range(phrase // motif_bars):
            for beat, length, n in motif:
                bar = start + repeat * motif_bars + int(beat // 4)
                if bar >= len(progression):
                    continue
                if repeat == phrase // motif_bars - 1 and beat >= (motif_bars - 1) * 4 + 2:
                    root, quality = progression[bar]
                    n = chord_notes(root, quality)[0] + 72 if beat == (motif_bars - 1) * 4 + 2 else n
                notes.append((start * 4 + repeat * motif_bars * 4 + beat, length, n))
    return notes


def scale_notes(tonic, minor):
    steps = [0, 2, 3, 5, 7, 8, 10] if minor else [0, 2, 4, 5, 7, 9, 11]
    return [tonic + 12 * k + s for k in range(-1, 4) for s in steps]


def compose(name, bpm, progression, tonic, minor, seed, busy):
    rng = random.Random(seed)
    noise = random.Random(seed + 100)
    bars = len(progression)
    track = Track(bpm, bars)
    beat = track.beat
    # Chords: a soft pad per bar, filtered so that it sits under the melody.
    for bar, (root, quality) in enumerate(progression):
        for note in chord_notes(root, quality):
            pad = tone(hz(note + 48), 4 * beat, "saw", 0.06, attack=0.25 * beat, release=0.6 * beat)
            track.add(bar * 4, lowpass(pad, 0.08))
    # Bass: the root, on every beat (menu) or in eighths with an octave jump (match).
    for bar, (root, _) in enumerate(progression):
        low = root + 36
        steps = [(b * 0.5, low + (12 if b % 4 == 3 else 0)) for b in range(8)] if busy else [(b, low) for b in range(4)]
        length = 0.45 if busy else 0.9
        for at, note in steps:
            track.add(bar * 4 + at, tone(hz(note), length * beat, "triangle", 0.32, attack=0.005, release=0.05))
    # Melody.
    scale = scale_notes(tonic + 60, minor)
    for at, length, note in melody(rng, progression, scale, 2, 8):
        voice = tone(hz(note), length * beat * 0.95, "pulse" if busy else "sine", 0.16 if busy else 0.22,
                     attack=0.01, release=0.12 * beat, decay=1.2, vibrato=0.004)
        track.add(at, lowpass(voice, 0.35))
    # Beat: kick on 1 and 3, snare on 2 and 4, hats in eighths (the menu plays a lighter kit).
    for bar in range(bars):
        for b in range(4):
            if b in (0, 2) or (busy and b == 3 and bar % 2 == 1):
                track.add(bar * 4 + b + (0.5 if b == 3 else 0), kick(0.55 if busy else 0.35))
            if b in (1, 3) and (busy or bar % 2 == 1):
                track.add(bar * 4 + b, snare(noise, 0.28 if busy else 0.14))
        for e in range(8 if busy else 4):
            at = e * (0.5 if busy else 1.0) + (0 if busy else 0.5)
            track.add(bar * 4 + at, hat(noise, 0.12 if e % 2 else 0.08))
    return track.normalised()


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def progression(names):
    out = []
    for n in names:
        quality = "m" if n.endswith("m") else ""
        out.append((NOTE_NAMES[n[0]] + (1 if "#" in n else 0), quality))
    return out


TRACKS = {
    # 16 bars at 104 beats a minute: 36.9 s before it repeats. C major, calm.
    "music_menu": dict(bpm=104, tonic=0, minor=False, seed=21, busy=False,
                       chords="C Am F G C Am Dm G F G Em Am F G C C"),
    # 16 bars at 120 beats a minute: 32 s. A minor, driving.
    "music_match": dict(bpm=120, tonic=9, minor=True, seed=7, busy=True,
                        chords="Am F C G Am F G E Am Dm G C F Dm E E"),
}


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    out = os.path.join(assets, "sounds")
    os.makedirs(out, exist_ok=True)
    for name, spec in TRACKS.items():
        samples = compose(name, spec["bpm"], progression(spec["chords"].split()), spec["tonic"], spec["minor"],
                          spec["seed"], spec["busy"])
        write_wav(os.path.join(out, name + ".wav"), samples)
        print("make_music: %s.wav, %.1f s" % (name, len(samples) / RATE))


if __name__ == "__main__":
    main()

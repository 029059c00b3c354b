#!/usr/bin/env python3
"""Measures every factory preset through halvorin-render: its level against the
default rig on a plucked-bass DI phrase, and its response to stepped sines at
-40 dBFS. Plain Python (no third-party modules), so it runs wherever the renderer
does.

    python3 scripts/measure-presets.py [--render PATH] [--presets DIR] [--rate HZ]
                                       [--frequencies 31,41,...] [--only NAME]...

The phrase is made here, apart from the renderer's built-in one: plucked notes from
a low B to a G on the D string, each a sum of partials whose upper ones die first,
peaking at -6 dBFS. Levels are the mean power of both output channels; responses
are the amplitude at each step's frequency (a Hann-windowed projection over the
second half of the step, after the chain has settled), printed relative to 160 Hz.
"""

import argparse
import array
import math
import os
import random
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

TABLE_FREQUENCIES = [31, 41, 80, 160, 630, 2500, 5000]
REFERENCE_HZ = 160
STEP_SECONDS = 1.0
SINE_DBFS = -40.0


def write_float_wav(path, samples, rate):
    data = array.array("f", samples)
    if sys.byteorder != "little":
        data.byteswap()
    payload = data.tobytes()
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(payload)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 1, rate, rate * 4, 4, 32))
        f.write(b"data" + struct.pack("<I", len(payload)) + payload)


def read_float_wav(path):
    """The channels of a 32-bit float WAV file as the renderer writes it."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    pos, channels, rate, data = 12, 0, 0, None
    while pos + 8 <= len(blob):
        tag, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        body = blob[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if bits != 32 or fmt not in (3, 0xFFFE):
                raise ValueError(path + ": not 32-bit float")
        elif tag == b"data":
            data = array.array("f")
            data.frombytes(body[:len(body) // 4 * 4])
            if sys.byteorder != "little":
                data.byteswap()
        pos += 8 + size + (size & 1)
    if data is None or channels < 1:
        raise ValueError(path + ": no audio")
    return [data[c::channels] for c in range(channels)], rate


def plucked_phrase(rate, seed=7):
    """A DI bass line: (MIDI note, start beat, length in beats) at 100 bpm."""
    line = [(28, 0, 1), (28, 1, 0.5), (35, 1.5, 0.5), (40, 2, 1), (38, 3, 1),
            (23, 4, 2), (33, 6, 1), (31, 7, 0.5), (33, 7.5, 0.5),
            (26, 8, 1), (38, 9, 0.5), (36, 9.5, 0.5), (43, 10, 1), (28, 11, 1),
            (23, 12, 1), (35, 13, 1), (28, 14, 2)]
    beat = 60.0 / 100.0
    total = int(rate * (16 * beat + 0.5))
    out = [0.0] * total
    rng = random.Random(seed)
    for note, start, length in line:
        f0 = 440.0 * 2.0 ** ((note - 69) / 12.0)
        velocity = 0.8 + 0.2 * rng.random()
        begin = int(start * beat * rate)
        frames = min(int(length * beat * rate), total - begin)
        release = int(0.01 * rate)  # the fretting hand lifts: 10 ms to silence
        partials = []
        for n in range(1, 40):
            fn = n * f0 * math.sqrt(1.0 + 1.5e-4 * n * n)  # a wound string's stiffness
            if fn > 0.45 * rate or fn > 6000.0:
                break
            # plucked a fifth of the way from the bridge, upper partials die first
            amplitude = abs(math.sin(math.pi * n * 0.2)) / n ** 1.1
            decay = 1.2 + 2.5 * (n - 1)
            partials.append((2.0 * math.pi * fn / rate, amplitude, decay / rate))
        for k in range(frames):
            t = k
            value = 0.0
            for w, a, d in partials:
                value += a * math.exp(-d * t) * math.sin(w * t)
            attack = min(1.0, k / (0.002 * rate))
            tail = min(1.0, (frames - k) / release)
            out[begin + k] += velocity * attack * tail * value
    peak = max(abs(v) for v in out)
    return [0.5 * v / peak for v in out]


def stepped_sines(frequencies, rate):
    amplitude = 10.0 ** (SINE_DBFS / 20.0)
    frames = int(STEP_SECONDS * rate)
    out = []
    for f in frequencies:
        w = 2.0 * math.pi * f / rate
        fade = int(0.005 * rate)
        for k in range(frames):
            g = min(1.0, k / fade, (frames - k) / fade)
            out.append(amplitude * g * math.sin(w * k))
    return out


def amplitude_at(signal, frequency, rate):
    n = len(signal)
    re = im = wsum = 0.0
    w = 2.0 * math.pi * frequency / rate
    for i, x in enumerate(signal):
        h = 0.5 - 0.5 * math.cos(2.0 * math.pi * i / n)
        re += h * x * math.cos(w * i)
        im += h * x * math.sin(w * i)
        wsum += h
    return 2.0 * math.hypot(re, im) / wsum


def power_db(channels):
    total = sum(sum(x * x for x in c) / len(c) for c in channels) / len(channels)
    return 10.0 * math.log10(total) if total > 0 else -300.0


def render(renderer, preset, source, out, settings=()):
    command = [renderer, "-i", source, "-o", out]
    if preset:
        command += ["--preset", preset]
    for setting in settings:
        command += ["--set", setting]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    return read_float_wav(out)[0]


def response(channels, frequencies, rate):
    """Gain in dB at each step's frequency, both channels' power averaged."""
    frames = int(STEP_SECONDS * rate)
    result = {}
    for i, f in enumerate(frequencies):
        start = i * frames + frames // 2
        stop = (i + 1) * frames - int(0.01 * rate)
        power = sum(amplitude_at(c[start:stop], f, rate) ** 2 for c in channels) / len(channels)
        result[f] = 10.0 * math.log10(max(power, 1e-30)) - SINE_DBFS
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--render", default=os.path.join(ROOT, "build/release/tools/render/halvorin-render"))
    parser.add_argument("--presets", default=os.path.join(ROOT, "resources/presets"))
    parser.add_argument("--rate", type=int, default=48000)
    parser.add_argument("--frequencies", default=",".join(str(f) for f in TABLE_FREQUENCIES),
                        help="comma-separated step frequencies in Hz (160 is always measured)")
    parser.add_argument("--only", action="append", default=[], help="measure only these presets (repeatable)")
    parser.add_argument("--set", action="append", default=[], metavar="ID=VALUE",
                        help="a setting applied over every preset measured (not the default rig), to try a change")
    args = parser.parse_args()

    frequencies = sorted({float(f) for f in args.frequencies.split(",")} | {float(REFERENCE_HZ)})
    presets = sorted(p for p in os.listdir(args.presets) if p.endswith(".zelp"))
    if args.only:
        presets = [p for p in presets if p[:-5] in args.only]

    with tempfile.TemporaryDirectory(prefix="measure-presets-") as folder:
        phrase_path = os.path.join(folder, "phrase.wav")
        sines_path = os.path.join(folder, "sines.wav")
        out_path = os.path.join(folder, "out.wav")
        phrase = plucked_phrase(args.rate)
        write_float_wav(phrase_path, phrase, args.rate)
        write_float_wav(sines_path, stepped_sines(frequencies, args.rate), args.rate)

        reference = power_db(render(args.render, None, phrase_path, out_path))
        input_db = power_db([phrase])
        print("default rig (no preset): %+.2f dB against the phrase's own level" % (reference - input_db))
        print()
        header = "| preset | level | " + " | ".join(label(f) for f in frequencies) + " |"
        print(header)
        print("|---" * (2 + len(frequencies)) + "|")
        for preset in presets:
            path = os.path.join(args.presets, preset)
            level = power_db(render(args.render, path, phrase_path, out_path, args.set)) - reference
            gains = response(render(args.render, path, sines_path, out_path, args.set), frequencies, args.rate)
            cells = ["%+.1f" % (gains[f] - gains[REFERENCE_HZ]) if f != REFERENCE_HZ else "%+.1f abs" % gains[f]
                     for f in frequencies]
            print("| %s | %+.2f dB | %s |" % (preset[:-5], level, " | ".join(cells)))
            sys.stdout.flush()


def label(f):
    return ("%gk" % (f / 1000.0)) if f >= 1000 else "%g" % f


if __name__ == "__main__":
    main()

"""Measures the stream SDL's disk audio driver writes (raw signed 16-bit
little-endian stereo at 44.1 kHz), without numpy: where sound is, its
frequency (zero crossings and Goertzel), its loudness (RMS).

As a program: audio_probe.py FILE spans  prints "start end" (seconds) of
each sounding stretch; audio_probe.py FILE freq START END prints the
frequency there; audio_probe.py FILE expect FROM:TO:HZ … fails unless
each stretch holds that tone (HZ 0: silence).""" 
import array
import math
import sys

RATE = 44100


def load(path):
    """The left channel as a list of ints."""
    data = array.array("h")
    with open(path, "rb") as f:
        raw = f.read()
    data.frombytes(raw[: len(raw) // 4 * 4])
    if sys.byteorder != "little":
        data.byteswap()
    return data[0::2]


def window(samples, start, end):
    return samples[int(start * RATE): int(end * RATE)]


def rms(samples):
    if not samples:
        return 0.0
    return math.sqrt(sum(s * s for s in samples) / len(samples))


def peak(samples):
    return max((abs(s) for s in samples), default=0)


def frequency(samples):
    """By rising zero crossings, interpolated: exact for clean tones."""
    crossings = []
    for i in range(1, len(samples)):
        a, b = samples[i - 1], samples[i]
        if a < 0 <= b:
            crossings.append(i - 1 + (-a) / (b - a))
    if len(crossings) < 2:
        return 0.0
    return (len(crossings) - 1) * RATE / (crossings[-1] - crossings[0])


def goertzel(samples, freq):
    """The power of one frequency, normalised by the window's length."""
    k = 2 * math.cos(2 * math.pi * freq / RATE)
    s1 = s2 = 0.0
    for x in samples:
        s1, s2 = x + k * s1 - s2, s1
    return math.sqrt(max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / max(1, len(samples))


def spans(samples, threshold=200, step=0.005, gap=0.02):
    """Sounding stretches: 5 ms blocks above `threshold` RMS, joined over gaps shorter than `gap`."""
    n = int(step * RATE)
    out = []
    for i in range(0, len(samples), n):
        if rms(samples[i: i + n]) > threshold:
            t = i / RATE
            if out and t - out[-1][1] <= gap:
                out[-1][1] = t + step
            else:
                out.append([t, t + step])
    return [(round(a, 3), round(b, 3)) for a, b in out]


if __name__ == "__main__":
    s = load(sys.argv[1])
    if sys.argv[2] == "spans":
        for a, b in spans(s):
            print(a, b)
    elif sys.argv[2] == "freq":
        print(round(frequency(window(s, float(sys.argv[3]), float(sys.argv[4]))), 2))
    elif sys.argv[2] == "expect":
        bad = 0
        for item in sys.argv[3:]:
            a, b, hz = (float(x) for x in item.split(":"))
            w = window(s, a, b)
            if hz == 0:
                ok = rms(w) < 20
            else:
                ok = len(w) > 0 and rms(w) > 1000 and abs(frequency(w) - hz) < hz * 0.01
            if not ok:
                print("%s: rms %.0f, %.1f Hz" % (item, rms(w), frequency(w)))
                bad = 1
        sys.exit(bad)


def write_tone(path, freq, seconds, amplitude=12000, rate=RATE):
    """A mono 16-bit WAV of a sine tone."""
    import wave
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = array.array("h", (int(amplitude * math.sin(2 * math.pi * freq * i / rate))
                                   for i in range(int(seconds * rate))))
        if sys.byteorder != "little":
            frames.byteswap()
        w.writeframes(frames.tobytes())


def write_midi(path, key=69, seconds=1.0):
    """A format-0 MIDI file holding one note (120 beats a minute, 480 ticks a beat)."""
    import struct

    def var(n):
        out = [n & 0x7F]
        n >>= 7
        while n:
            out.insert(0, 0x80 | (n & 0x7F))
            n >>= 7
        return bytes(out)

    ticks = int(seconds * 960)
    track = (b"\x00\xC0\x00" + b"\x00\x90" + bytes([key, 100]) + var(ticks) + b"\x80" + bytes([key, 0])
             + b"\x00\xFF\x2F\x00")
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)

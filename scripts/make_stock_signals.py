#!/usr/bin/env python3
"""Writes the stock generator signals into resources/signal/.

Every file is raw mono 16-bit little-endian PCM for 48000 samples per second, no header,
and one period of a periodic signal: it is designed in the frequency domain (a magnitude
per DFT bin and a phase) and brought to the time domain with an inverse DFT, so the
generator can loop it without a seam and an analyser of the same length sees exact bins.
Each signal is scaled so that its largest sample is 29491 (0.9 of full scale).

  WHITE.SIG      16384 samples; white noise: every bin from 1 to 8191 at equal magnitude,
                 random phases.
  PINK16384.SIG  16384 samples; pink noise: magnitude of bin k proportional to 1/sqrt(k)
                 (-3 dB per octave), bins 1 to 8191, random phases.
  PINK13.SIG     8192 (2^13) samples; the same pink noise design on the shorter period.
  ALL4096.SIG    4096 samples; multitone of every bin from 1 to 2047 (11.71875 Hz apart at
                 48000) at equal magnitude, with Schroeder phases for a low crest factor.

The random phases come from a fixed-seed xorshift64* generator, so the output is the same
on every run and every Python version. Pure standard library; run from the repository root:
    python3 scripts/make_stock_signals.py
"""

import cmath
import math
import os
import struct

PEAK = 29491
OUT_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "signal")


class XorShift64Star:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def uniform(self):
        x = self.state
        x ^= x >> 12
        x ^= (x << 25) & 0xFFFFFFFFFFFFFFFF
        x ^= x >> 27
        self.state = x
        return ((x * 0x2545F4914F6CDD1D) & 0xFFFFFFFFFFFFFFFF) / 2.0**64


def inverse_fft(spectrum):
    """Inverse DFT (unscaled) of a power-of-two length list of complex values."""
    n = len(spectrum)
    if n == 1:
        return list(spectrum)
    even = inverse_fft(spectrum[0::2])
    odd = inverse_fft(spectrum[1::2])
    out = [0j] * n
    for k in range(n // 2):
        t = cmath.exp(2j * math.pi * k / n) * odd[k]
        out[k] = even[k] + t
        out[k + n // 2] = even[k] - t
    return out


def real_signal(n, magnitudes, phases):
    """One period of sum over bins k of magnitudes[k] cos(2 pi k i / n + phases[k])."""
    spectrum = [0j] * n
    for k in range(1, n // 2):
        spectrum[k] = magnitudes[k] * cmath.exp(1j * phases[k])
        spectrum[n - k] = spectrum[k].conjugate()
    return [v.real for v in inverse_fft(spectrum)]


def to_pcm(samples):
    scale = PEAK / max(abs(s) for s in samples)
    # round() takes ties to the even integer, like the program's own rounding.
    return b"".join(struct.pack("<h", round(s * scale)) for s in samples)


def noise(n, pink, seed):
    rng = XorShift64Star(seed)
    mags = [0.0] + [1.0 / math.sqrt(k) if pink else 1.0 for k in range(1, n // 2)]
    phases = [0.0] + [2.0 * math.pi * rng.uniform() for _ in range(1, n // 2)]
    return real_signal(n, mags, phases)


def multitone(n):
    count = n // 2 - 1
    mags = [0.0] + [1.0] * count
    phases = [0.0] + [-math.pi * k * (k - 1) / count for k in range(1, n // 2)]
    return real_signal(n, mags, phases)


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    signals = {
        "WHITE.SIG": noise(16384, pink=False, seed=0x5EED0001),
        "PINK16384.SIG": noise(16384, pink=True, seed=0x5EED0002),
        "PINK13.SIG": noise(8192, pink=True, seed=0x5EED0003),
        "ALL4096.SIG": multitone(4096),
    }
    for name, samples in signals.items():
        with open(os.path.join(OUT_DIR, name), "wb") as f:
            f.write(to_pcm(samples))


if __name__ == "__main__":
    main()

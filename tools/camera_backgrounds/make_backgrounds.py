#!/usr/bin/python3
"""Draws the built-in camera backgrounds (our own simple pictures, 1280 x 720, opaque) into a folder:
    tools/camera_backgrounds/make_backgrounds.py resources/camerabg
"""
import math
import os
import struct
import sys
import zlib

W, H = 1280, 720


def png(path, pixel):
    rows = bytearray()
    for y in range(H):
        rows.append(0)
        for x in range(W):
            rows += bytes(max(0, min(255, round(c * 255))) for c in pixel(x / W, y / H))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(bytes(rows), 9)) + chunk(b'IEND', b''))


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


# Soft light discs over the dusk sky, as (x, y, radius, strength).
LIGHTS = [(0.18, 0.30, 0.07, 0.35), (0.42, 0.22, 0.05, 0.25), (0.70, 0.35, 0.09, 0.30),
          (0.86, 0.18, 0.04, 0.30), (0.60, 0.62, 0.06, 0.20)]


def dusk(u, v):
    c = mix((0.10, 0.14, 0.35), (0.95, 0.58, 0.35), v ** 1.5)
    for x, y, r, s in LIGHTS:
        d = math.hypot((u - x) * W / H, v - y) / r
        if d < 1.5:
            c = mix(c, (1.0, 0.92, 0.78), s * max(0.0, 1 - d * d / 2.25))
    return c


def studio(u, v):
    d = math.hypot((u - 0.5) * W / H, v - 0.45)
    return mix((0.78, 0.79, 0.81), (0.30, 0.31, 0.34), min(1.0, d / 1.0) ** 1.4)


def meadow(u, v):
    band = 0.5 + 0.5 * math.sin((u * 2.2 + v) * math.pi * 3)
    c = mix((0.20, 0.42, 0.28), (0.55, 0.74, 0.50), 0.6 * (1 - v) + 0.15 * band)
    return mix(c, (0.93, 0.96, 0.86), max(0.0, 0.35 - v) * 0.8)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, pixel in (('dusk', dusk), ('studio', studio), ('meadow', meadow)):
        png(os.path.join(argv[1], name + '.png'), pixel)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

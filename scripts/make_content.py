#!/usr/bin/env python3
"""Makes the pictures, melody and video clip of the demo show and of the
integration tests, drawn and synthesized here so that the project owns them.

  make_content.py demo OUTDIR   three pictures, a melody (WAV), a preview
  make_content.py test OUTDIR   solid pictures, a short melody, a short clip
"""
import math
import os
import struct
import sys


def bmp24(path, width, height, pixel):
    """Writes a bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b)."""
    row_bytes = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def clamp(v):
    return max(0, min(255, int(v)))


def sunset(x, y, w=640, h=480):
    horizon = h * 0.62
    if y < horizon:
        t = y / horizon
        r, g, b = 40 + 215 * t, 40 + 120 * t, 120 - 60 * t
        d = math.hypot(x - w * 0.7, y - horizon * 0.8)
        if d < 60:
            r, g, b = 255, 220, 120
        elif d < 90:
            k = (90 - d) / 30
            r, g, b = r + (255 - r) * k, g + (200 - g) * k, b + (100 - b) * k
        return clamp(r), clamp(g), clamp(b)
    hill = horizon + 30 * math.sin(x / 70.0) + 15 * math.sin(x / 23.0)
    if y < hill:
        return 255, 150, 80
    t = (y - horizon) / (h - horizon)
    return clamp(30 + 40 * t), clamp(70 + 60 * t), clamp(40 + 20 * t)


def sea(x, y, w=640, h=480):
    horizon = h * 0.45
    if y < horizon:
        t = y / horizon
        return clamp(120 + 100 * t), clamp(170 + 70 * t), 250
    wave = math.sin(x / 25.0 + y / 6.0) * 0.5 + 0.5
    t = (y - horizon) / (h - horizon)
    return clamp(10 + 30 * wave), clamp(60 + 60 * wave * (1 - t)), clamp(140 + 70 * wave)


def rings(x, y, w=640, h=480):
    d = math.hypot(x - w / 2, y - h / 2)
    band = int(d / 24) % 4
    palette = [(240, 200, 40), (220, 60, 90), (60, 90, 200), (40, 170, 120)]
    r, g, b = palette[band]
    fade = 1 - min(d / 420, 0.6)
    return clamp(r * fade), clamp(g * fade), clamp(b * fade)


def melody(path, notes, rate=22050, tempo=0.25):
    """A plucked-string melody, 16-bit mono PCM; notes are MIDI numbers,
    0 for a rest."""
    samples = bytearray()
    for note in notes:
        n = int(rate * tempo)
        freq = 440.0 * 2 ** ((note - 69) / 12) if note else 0
        for i in range(n):
            t = i / rate
            env = math.exp(-4.0 * t / tempo) if note else 0
            v = env * (0.6 * math.sin(2 * math.pi * freq * t) + 0.25 * math.sin(4 * math.pi * freq * t))
            samples += struct.pack("<h", int(v * 12000))
    data = bytes(samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def avi(path, width, height, frames, fps, colour):
    """An uncompressed 24-bit AVI whose frames fill with `colour` and carry a
    moving white bar."""
    row_bytes = (width * 3 + 3) & ~3
    frame_size = row_bytes * height
    chunks = []
    for k in range(frames):
        bar = (k * width // frames)
        rows = bytearray()
        for y in range(height):
            row = bytearray()
            for x in range(width):
                r, g, b = (255, 255, 255) if bar <= x < bar + 8 else colour
                row += bytes((b, g, r))
            row += b"\0" * (row_bytes - width * 3)
            rows += row
        chunks.append(bytes(rows))

    def chunk(fourcc, data):
        pad = b"\0" if len(data) % 2 else b""
        return fourcc + struct.pack("<I", len(data)) + data + pad

    def lst(kind, data):
        return b"LIST" + struct.pack("<I", len(data) + 4) + kind + data

    avih = struct.pack("<10I4I", 1000000 // fps, frame_size * fps, 0, 0x10, frames, 0, 1, frame_size,
                       width, height, 0, 0, 0, 0)
    strh = struct.pack("<4s4sIHHIIIIIIII4h", b"vids", b"DIB ", 0, 0, 0, 0, 1, fps, 0, frames, frame_size,
                       0xFFFFFFFF, 0, 0, 0, width, height)
    strf = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, frame_size, 0, 0, 0, 0)
    hdrl = lst(b"hdrl", chunk(b"avih", avih) + lst(b"strl", chunk(b"strh", strh) + chunk(b"strf", strf)))
    movi_body = b""
    index = b""
    offset = 4
    for c in chunks:
        index += b"00db" + struct.pack("<III", 0x10, offset, len(c))
        piece = chunk(b"00db", c)
        movi_body += piece
        offset += len(piece)
    movi = lst(b"movi", movi_body)
    body = b"AVI " + hdrl + movi + chunk(b"idx1", index)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("demo", "test"):
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[2]
    os.makedirs(out, exist_ok=True)
    if sys.argv[1] == "demo":
        bmp24(os.path.join(out, "sunset.bmp"), 640, 480, sunset)
        bmp24(os.path.join(out, "sea.bmp"), 640, 480, sea)
        bmp24(os.path.join(out, "rings.bmp"), 640, 480, rings)
        bmp24(os.path.join(out, "preview.bmp"), 152, 112, lambda x, y: sunset(x * 640 // 152, y * 480 // 112))
        tune = [72, 76, 79, 84, 79, 76, 72, 0, 74, 77, 81, 86, 81, 77, 74, 0,
                76, 79, 83, 88, 83, 79, 76, 0, 77, 81, 84, 89, 84, 81, 77, 0]
        melody(os.path.join(out, "melody.wav"), tune)
    else:
        bmp24(os.path.join(out, "red.bmp"), 320, 240, lambda x, y: (200, 40, 40))
        bmp24(os.path.join(out, "green.bmp"), 320, 240, lambda x, y: (40, 160, 60))
        bmp24(os.path.join(out, "blue.bmp"), 320, 240, lambda x, y: (40, 60, 200))
        melody(os.path.join(out, "short.wav"), [72, 76, 79, 84], tempo=0.2)
        avi(os.path.join(out, "clip.avi"), 160, 120, 16, 8, (230, 200, 30))
    return 0


if __name__ == "__main__":
    sys.exit(main())

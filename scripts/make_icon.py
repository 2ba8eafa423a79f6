#!/usr/bin/env python3
"""Draws data/draft.ico, the window icon: a bill form with a blue border,
three written lines and a round stamp. Standard library only.

Usage: python3 scripts/make_icon.py [output.ico]
"""
import struct
import sys
import zlib
from pathlib import Path

PAPER = (255, 248, 225)
BORDER = (31, 78, 121)
INK = (110, 120, 135)
STAMP = (192, 57, 43)
SAMPLES = 4  # supersampling per axis, for smooth edges


def inside(x, y):
    """Colour at (x, y) in a unit square (y downwards), or None for clear."""
    # Stamp over everything else.
    if (x - 0.72) ** 2 + (y - 0.70) ** 2 <= 0.15 ** 2:
        return STAMP
    left, right, top, bottom = 0.06, 0.94, 0.20, 0.84
    if not (left <= x <= right and top <= y <= bottom):
        return None
    edge = min(x - left, right - x, y - top, bottom - y)
    if edge < 0.06:
        return BORDER
    for line_y, line_end in ((0.36, 0.82), (0.50, 0.70), (0.64, 0.50)):
        if abs(y - line_y) < 0.025 and 0.17 <= x <= line_end:
            return INK
    return PAPER


def render(size):
    """Rows of (r, g, b, a), top row first."""
    rows = []
    n = SAMPLES * SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = inside((px + (sx + 0.5) / SAMPLES) / size, (py + (sy + 0.5) / SAMPLES) / size)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            row.append((r // a, g // a, b // a, 255 * a // n) if a else (0, 0, 0, 0))
        rows.append(row)
    return rows


def bmp_entry(size):
    """A 32-bit DIB as icons hold it: bottom row first, doubled height, AND mask."""
    rows = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)  # all visible: alpha decides
    return header + pixels + mask


def png_entry(size):
    rows = render(size)
    raw = b"".join(b"\x00" + bytes(v for px in row for v in px) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data" / "draft.ico"
    images = [(s, bmp_entry(s)) for s in (16, 24, 32, 48, 64)] + [(256, png_entry(256))]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out.write_bytes(directory + b"".join(data for _, data in images))
    print(f"wrote {out} ({offset} bytes)")


if __name__ == "__main__":
    main()

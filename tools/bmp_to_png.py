#!/usr/bin/env python3
"""Converts bottom-up 24-bit BMP files to PNG: bmp_to_png.py in.bmp [more.bmp ...] out.png
Several pictures are set side by side, top-aligned, on white, a few pixels apart."""
import struct
import sys
import zlib

GAP = 12


def read(source):
    """The picture's width, height and top-down rows of RGB bytes."""
    data = open(source, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height <= 0:
        raise SystemExit(f"{source}: not a bottom-up 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = data[offset + y * stride: offset + y * stride + width * 3]
        rgb = bytearray(row)
        rgb[0::3], rgb[2::3] = row[2::3], row[0::3]  # BGR to RGB
        rows.append(bytes(rgb))
    return width, height, rows


def convert(sources, target):
    pictures = [read(source) for source in sources]
    width = sum(p[0] for p in pictures) + GAP * (len(pictures) - 1)
    height = max(p[1] for p in pictures)
    rows = []
    for y in range(height):
        parts = []
        for w, h, picture in pictures:
            parts.append(picture[y] if y < h else b"\xff" * (w * 3))
        rows.append(b"\0" + (b"\xff" * (GAP * 3)).join(parts))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    open(target, "wb").write(png)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    convert(sys.argv[1:-1], sys.argv[-1])

#!/usr/bin/env python3
"""Draws zorvelix's icon, a game pad, and writes it as an .ico file with two
16-colour images, 32x32 and 16x16: tools/make_icon.py OUT.ico"""
import os
import struct
import sys

# The 16 standard colours, as (red, green, blue); the glyph uses their indices.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, DARK_GREY, SILVER, RED, LIME, YELLOW, BLUE = 0, 8, 7, 9, 10, 11, 12
SIZES = (32, 16)
SUBSAMPLES = 4  # per pixel and axis, to decide each pixel by majority


def in_circle(x, y, cx, cy, r):
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def in_rounded_rect(x, y, left, top, right, bottom, r):
    cx = min(max(x, left + r), right - r)
    cy = min(max(y, top + r), bottom - r)
    return left <= x <= right and top <= y <= bottom and in_circle(x, y, cx, cy, r)


def in_body(x, y):
    """The pad's outline on a 32-unit square: a rounded bar with two grips."""
    return (in_rounded_rect(x, y, 2.5, 8.5, 29.5, 20.5, 6.0)
            or in_circle(x, y, 8.5, 20.5, 5.5)
            or in_circle(x, y, 23.5, 20.5, 5.5))


BUTTONS = [  # (centre x, centre y, colour): four face buttons in a diamond
    (23.0, 11.5, YELLOW),
    (26.0, 14.5, RED),
    (23.0, 17.5, LIME),
    (20.0, 14.5, BLUE),
]


def colour_at(x, y):
    """Palette index at a point of the 32-unit square, or None outside the pad."""
    if not in_body(x, y):
        return None
    if (6.0 <= x <= 14.0 and 13.0 <= y <= 16.0) or (8.5 <= x <= 11.5 and 10.5 <= y <= 18.5):
        return BLACK  # the cross of the direction pad
    for cx, cy, colour in BUTTONS:
        if in_circle(x, y, cx, cy, 1.6):
            return colour
    return SILVER


def render(size):
    """Rows top to bottom of palette indices, None where transparent."""
    scale = 32.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            votes = {}
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = (px + (sx + 0.5) / SUBSAMPLES) * scale
                    y = (py + (sy + 0.5) / SUBSAMPLES) * scale
                    c = colour_at(x, y)
                    votes[c] = votes.get(c, 0) + 1
            # Ties go to the pad rather than to the background, then to the lower index.
            row.append(max(votes, key=lambda c: (votes[c], c is not None, -(c or 0))))
        rows.append(row)
    # One pixel higher than drawn, to centre the pad at either size.
    rows = rows[1:] + [[None] * size]
    return outline(rows)


def outline(rows):
    """Pad pixels that touch the background become a dark rim."""
    size = len(rows)

    def clear(x, y):
        return not (0 <= x < size and 0 <= y < size) or rows[y][x] is None

    out = [list(r) for r in rows]
    for y in range(size):
        for x in range(size):
            if rows[y][x] is not None and any(clear(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1))):
                out[y][x] = DARK_GREY
    return out


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def dib(rows):
    """A 4-bit icon image: header, palette, colour rows, then the mask, bottom up."""
    size = len(rows)
    colour = b""
    mask = b""
    for row in reversed(rows):
        nibbles = [0 if c is None else c for c in row]
        colour += pad4(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2)))
        bits = 0
        for c in row:
            bits = (bits << 1) | (1 if c is None else 0)
        mask += pad4(bits.to_bytes(size // 8, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(colour) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + colour + mask


def icon(images):
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, data in images:
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(data), offset)
        offset += len(data)
    return directory + entries + b"".join(data for _, data in images)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_icon.py OUT.ico")
    out = sys.argv[1]
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    data = icon([(size, dib(render(size))) for size in SIZES])
    with open(out + ".tmp", "wb") as f:
        f.write(data)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()

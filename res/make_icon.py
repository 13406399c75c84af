#!/usr/bin/env python3
"""Builds app.ico (one 32x32, 4-bit image) from the text pixel map app_icon.txt."""
import struct
import sys

# The 16 colours of the standard Windows palette, in palette order.
PALETTE = [
    ('k', (0, 0, 0)), ('r', (128, 0, 0)), ('g', (0, 128, 0)), ('y', (128, 128, 0)),
    ('n', (0, 0, 128)), ('p', (128, 0, 128)), ('t', (0, 128, 128)), ('s', (192, 192, 192)),
    ('d', (128, 128, 128)), ('R', (255, 0, 0)), ('G', (0, 255, 0)), ('Y', (255, 255, 0)),
    ('B', (0, 0, 255)), ('M', (255, 0, 255)), ('C', (0, 255, 255)), ('w', (255, 255, 255)),
]
INDEX = {ch: i for i, (ch, _) in enumerate(PALETTE)}
SIZE = 32


def read_map(path):
    rows = []
    with open(path, encoding='ascii') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            bad = [ch for ch in line if ch != '.' and ch not in INDEX]
            if len(line) != SIZE or bad:
                sys.exit('%s:%d: want %d pixels of the legend, got %r' % (path, number, SIZE, line))
            rows.append(line)
    if len(rows) != SIZE:
        sys.exit('%s: want %d rows, got %d' % (path, SIZE, len(rows)))
    return rows


def build_icon(rows):
    # A DIB is stored bottom row first; an icon's header counts the colour
    # and the mask bitmap together, hence twice the height.
    xor = bytearray()
    mask = bytearray()
    for line in reversed(rows):
        indexes = [INDEX.get(ch, 0) for ch in line]  # transparent: black under a set mask bit
        for x in range(0, SIZE, 2):
            xor.append(indexes[x] << 4 | indexes[x + 1])
        bits = 0
        for x, ch in enumerate(line):
            if ch == '.':
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack('>I', bits)
    colours = b''.join(struct.pack('<4B', b, g, r, 0) for _, (r, g, b) in PALETTE)
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, 2 * SIZE, 1, 4, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + colours + bytes(xor) + bytes(mask)
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: make_icon.py app_icon.txt app.ico')
    data = build_icon(read_map(sys.argv[1]))
    with open(sys.argv[2], 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()

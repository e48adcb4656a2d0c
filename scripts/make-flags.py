#!/usr/bin/env python3
"""Draws the flag pictures of the shipped languages as 48 x 48 BMP files in data/LANGUAGE.

Each flag is 46 x 30 pixels inside a one-pixel grey frame at the top of the picture; the rest of the
picture is magenta, the colour the options dialog makes transparent (it takes the bottom-left pixel as
the background). Run it again after changing a flag; the pictures are committed with this script.
"""
import math
import pathlib
import struct

SIZE = 48
FLAG_W, FLAG_H = 46, 30
BACKGROUND = (255, 0, 255)
FRAME = (96, 96, 96)

WHITE = (255, 255, 255)
RED = (206, 17, 38)
BLUE = (0, 56, 147)
GREEN = (0, 140, 69)
BLACK = (0, 0, 0)
GOLD = (255, 206, 0)
YELLOW = (255, 196, 0)
NAVY = (1, 33, 105)
DUTCH_RED = (174, 28, 40)
DUTCH_BLUE = (33, 70, 139)
PT_GREEN = (0, 102, 0)
PT_RED = (255, 0, 0)
GREY_BLUE = (120, 144, 168)


def vertical(*colours):
    return lambda x, y: colours[min(len(colours) - 1, x * len(colours) // FLAG_W)]


def horizontal(*bands):
    """Bands as (colour, weight) from top to bottom."""
    total = sum(weight for _, weight in bands)

    def paint(x, y):
        edge = 0
        for colour, weight in bands:
            edge += weight
            if y * total < edge * FLAG_H:
                return colour
        return bands[-1][0]

    return paint


def union_flag(x, y):
    # Distance of the pixel centre to the two diagonals, in pixels.
    cx, cy = x + 0.5, y + 0.5
    length = math.hypot(FLAG_W, FLAG_H)
    d1 = abs(cx * FLAG_H - cy * FLAG_W) / length
    d2 = abs(cx * FLAG_H - (FLAG_H - cy) * FLAG_W) / length
    mid_x, mid_y = FLAG_W / 2, FLAG_H / 2
    if abs(cx - mid_x) < 2.5 or abs(cy - mid_y) < 2.5:
        return RED
    if abs(cx - mid_x) < 4.5 or abs(cy - mid_y) < 4.5:
        return WHITE
    if min(d1, d2) < 1.2:
        return RED
    if min(d1, d2) < 3.0:
        return WHITE
    return NAVY


def portugal(x, y):
    if math.hypot(x + 0.5 - 18.4, y + 0.5 - 15) < 6:
        return YELLOW
    return PT_GREEN if x < 18 else PT_RED


def default_flag(x, y):
    # A neutral flag with a white globe outline: no language of its own.
    r = math.hypot(x + 0.5 - FLAG_W / 2, y + 0.5 - FLAG_H / 2)
    return WHITE if 9 <= r < 11 or (r < 11 and (abs(x + 0.5 - FLAG_W / 2) < 1 or abs(y + 0.5 - FLAG_H / 2) < 1)) else GREY_BLUE


FLAGS = {
    "English": union_flag,
    "Italiano": vertical(GREEN, WHITE, RED),
    "Deutsch": horizontal((BLACK, 1), (RED, 1), (GOLD, 1)),
    "Français": vertical(BLUE, WHITE, RED),
    "Español": horizontal((RED, 1), (YELLOW, 2), (RED, 1)),
    "Português": portugal,
    "Polski": horizontal((WHITE, 1), (RED, 1)),
    "Nederlands": horizontal((DUTCH_RED, 1), (WHITE, 1), (DUTCH_BLUE, 1)),
    "DefaultFlag": default_flag,
}


def picture(paint):
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            if x <= FLAG_W + 1 and y <= FLAG_H + 1:
                inside = 0 < x <= FLAG_W and 0 < y <= FLAG_H
                row.append(paint(x - 1, y - 1) if inside else FRAME)
            else:
                row.append(BACKGROUND)
        rows.append(row)
    return rows


def bmp(rows):
    """24-bit uncompressed BMP, rows stored bottom-up; 48 * 3 bytes per row need no padding."""
    pixels = b"".join(bytes((b, g, r)) for row in reversed(rows) for (r, g, b) in row)
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return file_header + info_header + pixels


def main():
    folder = pathlib.Path(__file__).resolve().parent.parent / "data" / "LANGUAGE"
    for name, paint in FLAGS.items():
        (folder / f"{name}.bmp").write_bytes(bmp(picture(paint)))
        print(f"{name}.bmp")


if __name__ == "__main__":
    main()

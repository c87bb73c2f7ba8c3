#!/usr/bin/env python3
"""Draws the palette images of the packages as 16-colour BMP files in this folder.

Run it after changing a picture; the .bmp files are committed, so the build needs no Python:
    python3 resources/draw-palette-images.py
"""
import os
import struct

# The system's 16 colours, in their usual order.
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)


class Picture:
    def __init__(self, size, background=SILVER):
        self.size = size
        self.pixels = [[background] * size for _ in range(size)]

    def fill(self, left, top, right, bottom, colour):
        """Fills the rectangle with inclusive corners."""
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                self.pixels[y][x] = colour

    def dot(self, x, y, colour):
        self.pixels[y][x] = colour

    def frame(self, left, top, right, bottom, colour):
        self.edge(left, top, right, bottom, colour, colour)

    def edge(self, left, top, right, bottom, light, dark):
        """A 3-D edge: light on the top and left sides, dark on the bottom and right."""
        self.fill(left, top, right, top, light)
        self.fill(left, top, left, bottom, light)
        self.fill(left, bottom, right, bottom, dark)
        self.fill(right, top, right, bottom, dark)

    def raised(self, left, top, right, bottom):
        self.edge(left, top, right, bottom, WHITE, GRAY)

    def grip(self, x, top, bottom):
        """The drag handle of a docked bar: two raised ridges."""
        for ridge in (x, x + 3):
            self.raised(ridge, top, ridge + 1, bottom)

    def glyph(self, left, top, rows, colours):
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != ".":
                    self.dot(left + dx, top + dy, colours[ch])

    def bmp(self):
        """The picture as a bottom-up 4-bit BMP file with the 16-colour palette."""
        row_bytes = (self.size * 4 + 31) // 32 * 4
        rows = []
        for line in reversed(self.pixels):
            packed = bytearray()
            for x in range(0, self.size, 2):
                high = line[x]
                low = line[x + 1] if x + 1 < self.size else 0
                packed.append(high << 4 | low)
            rows.append(bytes(packed.ljust(row_bytes, b"\0")))
        palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
        bits = b"".join(rows)
        offset = 14 + 40 + len(palette)
        header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.size, self.size, 1, 4, 0, len(bits),
                           2835, 2835, 16, 0)
        return header + info + palette + bits


FOLDER = {"y": YELLOW, "o": OLIVE, "k": BLACK}
FOLDER_ROWS = [
    ".kkk.....",
    "kyyyk....",
    "kkkkkkkk.",
    "kyyyyyyk.",
    "kyyyyyyyk",
    "kyyyyyyyk",
    "koooooook",
    "kkkkkkkkk",
]


def toolbar_button(p, left, top, size, glyph_colour):
    p.raised(left, top, left + size - 1, top + size - 1)
    p.fill(left + 2, top + 2, left + size - 3, top + size - 3, glyph_colour)


def dock():
    p = Picture(24)
    # The form around the dock: its frame and caption.
    p.frame(1, 1, 22, 22, BLACK)
    p.fill(2, 2, 21, 4, NAVY)
    p.fill(18, 3, 20, 3, WHITE)
    # The dock along the top edge: two rows of bars, an etched line under them.
    p.fill(2, 5, 21, 14, SILVER)
    p.raised(2, 5, 13, 9)
    p.grip(3, 6, 8)
    for x in (8, 11):
        p.fill(x, 7, x + 1, 7, BLUE if x == 8 else RED)
    p.raised(14, 5, 21, 9)
    p.grip(15, 6, 8)
    p.fill(19, 7, 20, 7, GREEN)
    p.raised(2, 10, 16, 14)
    p.grip(3, 11, 13)
    for x, colour in ((8, YELLOW), (11, TEAL), (14, PURPLE)):
        p.fill(x, 12, x + 1, 12, colour)
    p.fill(2, 15, 21, 15, GRAY)
    p.fill(2, 16, 21, 16, WHITE)
    # The form's client area.
    p.fill(2, 17, 21, 21, WHITE)
    return p


def toolbar():
    p = Picture(24)
    p.raised(0, 6, 23, 17)
    p.grip(2, 8, 15)
    toolbar_button(p, 8, 8, 8, RED)
    p.raised(16, 8, 22, 15)
    p.glyph(17, 9, ["..k..", ".kgk.", "kgggk", ".kgk.", "..k.."],
            {"k": BLUE, "g": AQUA})
    return p


def tool_window():
    p = Picture(24)
    # A floating window: outer frame, small caption with its close button, client area.
    p.frame(1, 2, 22, 21, BLACK)
    p.raised(2, 3, 21, 20)
    p.fill(3, 4, 20, 8, NAVY)
    p.raised(14, 4, 19, 8)
    p.fill(15, 5, 18, 7, SILVER)
    for x, y in ((15, 5), (17, 5), (16, 6), (15, 7), (17, 7)):
        p.dot(x, y, BLACK)
    p.fill(4, 6, 11, 6, WHITE)
    p.fill(3, 9, 20, 19, SILVER)
    p.fill(5, 11, 18, 11, GRAY)
    p.fill(5, 14, 14, 14, GRAY)
    p.fill(5, 17, 16, 17, GRAY)
    return p


def toolbar_button_picture():
    p = Picture(24)
    p.edge(2, 2, 21, 21, WHITE, BLACK)
    p.edge(3, 3, 20, 20, SILVER, GRAY)
    p.glyph(6, 7, FOLDER_ROWS, FOLDER)
    # The drop-down arrow beside the glyph.
    p.fill(16, 11, 18, 11, BLACK)
    p.dot(17, 12, BLACK)
    return p


def separator():
    p = Picture(24)
    p.raised(0, 6, 23, 17)
    toolbar_button(p, 2, 8, 8, GREEN)
    toolbar_button(p, 14, 8, 8, BLUE)
    # The etched separator between the two buttons.
    p.fill(11, 7, 11, 16, GRAY)
    p.fill(12, 7, 12, 16, WHITE)
    return p


def edit():
    p = Picture(24)
    # A flat edit: a white field whose frame rises when hovered.
    p.edge(1, 6, 22, 17, GRAY, WHITE)
    p.edge(2, 7, 21, 16, BLACK, SILVER)
    p.fill(3, 8, 20, 15, WHITE)
    p.glyph(5, 9, [
        "k..........",
        "k..........",
        "kkkk...kkk.",
        "k...k.....k",
        "k...k..kkkk",
        "k...k.k...k",
        "kkkk...kkkk",
    ], {"k": BLACK})
    p.fill(18, 9, 18, 15, BLACK)
    return p


def caption():
    p = Picture(16)
    p.frame(0, 1, 15, 14, BLACK)
    # The gradient caption with the form's icon and a close button.
    for x, colour in ((1, NAVY), (5, BLUE), (9, TEAL), (12, AQUA)):
        p.fill(x, 2, 14, 5, colour)
    p.fill(2, 3, 3, 4, YELLOW)
    p.raised(11, 2, 14, 5)
    p.fill(12, 3, 13, 4, SILVER)
    p.dot(12, 3, BLACK)
    p.dot(13, 4, BLACK)
    p.fill(5, 3, 8, 3, WHITE)
    p.fill(1, 6, 14, 13, WHITE)
    return p


PICTURES = {
    "TDockKel": dock,
    "TToolbarKel": toolbar,
    "TToolWindowKel": tool_window,
    "TToolbarButtonKel": toolbar_button_picture,
    "TToolbarSepKel": separator,
    "TEditKel": edit,
    "TVeskCaption": caption,
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, draw in PICTURES.items():
        with open(os.path.join(here, name + ".bmp"), "wb") as f:
            f.write(draw().bmp())

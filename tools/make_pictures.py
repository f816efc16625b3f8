#!/usr/bin/env python3
"""Draws the program's pictures into resources/: the product lettering of the
About window, the calendar and arrow icons of the small bevel buttons and the
sixteen backgrounds that bevel buttons take in dark mode.

Everything is drawn here from a few shapes (rectangles, rounded rectangles,
polygons and round-capped strokes), four by four samples per pixel, and
written as 8-bit RGBA PNG files with the standard library alone, so the same
files come out on every machine.

    tools/make_pictures.py [resources-folder]
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4  # per pixel and axis

# ---------------------------------------------------------------- the canvas


class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]  # premultiplied

    def fill(self, inside, colour, box=None):
        """Paints colour (r, g, b[, a]) or colour(x, y) wherever inside(x, y)
        holds, weighted by the share of the pixel's samples inside."""
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(math.floor(x0)) - 1), max(0, int(math.floor(y0)) - 1)
        x1, y1 = min(self.width, int(math.ceil(x1)) + 1), min(self.height, int(math.ceil(y1)) + 1)
        step = 1.0 / SAMPLES
        offsets = [(i + 0.5) * step for i in range(SAMPLES)]
        for py in range(y0, y1):
            for px in range(x0, x1):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if inside(px + ox, py + oy):
                            hits += 1
                if not hits:
                    continue
                c = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                a = (c[3] if len(c) > 3 else 1.0) * hits / (SAMPLES * SAMPLES)
                p = self.pixels[py * self.width + px]
                for i in range(3):
                    p[i] = c[i] / 255.0 * a + p[i] * (1.0 - a)
                p[3] = a + p[3] * (1.0 - a)

    def png(self):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for x in range(self.width):
                r, g, b, a = self.pixels[y * self.width + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                raw.extend(round(min(1.0, max(0.0, v)) * 255) for v in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


# ---------------------------------------------------------------- shapes


def rounded_rect(x0, y0, x1, y1, radius):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius

    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    return inside


def strokes(polylines, width):
    """Round-capped strokes along the polylines."""
    segments = []
    for line in polylines:
        if len(line) == 1:
            segments.append((line[0], line[0]))
        segments.extend(zip(line, line[1:]))
    half = width / 2.0

    def inside(x, y):
        for (ax, ay), (bx, by) in segments:
            dx, dy = bx - ax, by - ay
            length = dx * dx + dy * dy
            t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length))
            if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= half * half:
                return True
        return False

    return inside


def bounds(polylines, margin):
    xs = [p[0] for line in polylines for p in line]
    ys = [p[1] for line in polylines for p in line]
    return (min(xs) - margin, min(ys) - margin, max(xs) + margin, max(ys) + margin)


def vertical(top, bottom, y0, y1):
    def colour(x, y):
        t = min(1.0, max(0.0, (y - y0) / max(1.0, y1 - y0)))
        return tuple(top[i] + (bottom[i] - top[i]) * t for i in range(3))

    return colour


# ---------------------------------------------------------------- lettering

# A stroke alphabet for the product lettering: capitals 7 units high, small
# letters 4, on the baseline y = 7 (y grows downwards).


def arc(cx, cy, r, start, end, steps=14):
    """Points along a circle from angle start to end in degrees (0 right, 90 up)."""
    points = []
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        points.append((cx + r * math.cos(a), cy - r * math.sin(a)))
    return points


GLYPHS = {
    "M": (5.0, [[(0, 7), (0, 0), (2.5, 4.5), (5, 0), (5, 7)]]),
    "W": (6.0, [[(0, 0), (1.5, 7), (3, 2), (4.5, 7), (6, 0)]]),
    "Z": (4.5, [[(0, 0), (4.5, 0), (0, 7), (4.5, 7)]]),
    "L": (3.5, [[(0, 0), (0, 7), (3.5, 7)]]),
    "S": (4.0, [arc(2, 1.75, 1.75, 20, 270) + arc(2, 5.25, 1.75, 90, -160)]),
    "a": (3.6, [arc(1.8, 5.2, 1.8, 0, 360, 24), [(3.6, 3.2), (3.6, 7)]]),
    "c": (3.6, [arc(1.9, 5.0, 2.0, 45, 315, 18)]),
    "e": (4.0, [[(0, 5), (4, 5)] + arc(2, 5, 2, 0, 315, 18)[1:]]),
    "i": (0.0, [[(0, 3.2), (0, 7)], [(0, 1.4)]]),
    "l": (0.0, [[(0, 0), (0, 7)]]),
    "n": (3.6, [[(0, 7), (0, 3)], arc(1.8, 4.8, 1.8, 180, 0, 12) + [(3.6, 7)]]),
    "o": (4.0, [arc(2, 5, 2, 0, 360, 24)]),
    "r": (2.8, [[(0, 7), (0, 3)], arc(2.2, 5.2, 2.2, 180, 80, 8)]),
    "t": (2.6, [[(1, 1), (1, 5.8)] + arc(2.2, 5.8, 1.2, 180, 270, 6), [(0, 3.2), (2.6, 3.2)]]),
    "v": (3.5, [[(0, 3), (1.75, 7), (3.5, 3)]]),
    "x": (3.5, [[(0, 3), (3.5, 7)], [(3.5, 3), (0, 7)]]),
    "-": (2.5, [[(0, 4.6), (2.5, 4.6)]]),
    " ": (1.5, []),
}
SPACING = 1.7
STROKE = 1.05


def lettering(text, width, height, colour):
    """The text in the stroke alphabet, as large as the picture allows,
    centred, with a soft shadow."""
    glyphs = [GLYPHS[ch] for ch in text]
    units = sum(w for w, _ in glyphs) + SPACING * (len(glyphs) - 1) + STROKE
    scale = min((width - 8) / units, (height - 8) / (7 + STROKE))
    left = (width - units * scale) / 2 + STROKE * scale / 2
    top = (height - (7 + STROKE) * scale) / 2 + STROKE * scale / 2
    lines = []
    x = 0.0
    for w, parts in glyphs:
        for part in parts:
            lines.append([(left + (x + px) * scale, top + py * scale) for px, py in part])
        x += w + SPACING
    canvas = Canvas(width, height)
    pen = STROKE * scale
    shadow = [[(px + 1.5, py + 1.5) for px, py in line] for line in lines]
    canvas.fill(strokes(shadow, pen), (0, 0, 0, 0.22), bounds(shadow, pen))
    canvas.fill(strokes(lines, pen), vertical(colour[0], colour[1], top, top + 7 * scale), bounds(lines, pen))
    return canvas


# ---------------------------------------------------------------- icons

LIGHT_INK = (60, 60, 60)
DARK_INK = (225, 225, 225)


def arrow(size, pointing_left, ink):
    canvas = Canvas(size, size)
    m = size * 0.2
    mid = size / 2.0
    tip, back = (m, size - m) if pointing_left else (size - m, m)
    canvas.fill(polygon([(tip, mid), (back, m), (back, size - m)]), ink)
    return canvas


def calendar(size, ink, dark):
    canvas = Canvas(size, size)
    s = size / 17.0
    paper = (60, 60, 60) if dark else (255, 255, 255)
    canvas.fill(rounded_rect(1 * s, 2.5 * s, 16 * s, 16 * s, 1.6 * s), ink)
    canvas.fill(rounded_rect(2.2 * s, 6 * s, 14.8 * s, 14.8 * s, 0.8 * s), paper)
    canvas.fill(rounded_rect(1 * s, 2.5 * s, 16 * s, 6 * s, 1.2 * s), (200, 40, 40))
    canvas.fill(strokes([[(5 * s, 1 * s), (5 * s, 4 * s)], [(12 * s, 1 * s), (12 * s, 4 * s)]], 1.4 * s), ink)
    for row in range(2):
        for col in range(3):
            x = 3.6 * s + col * 3.8 * s
            y = 7.8 * s + row * 3.5 * s
            canvas.fill(rounded_rect(x, y, x + 2.4 * s, y + 2.2 * s, 0.3 * s), ink)
    return canvas


def bevel(width, height, on):
    """Dark-mode background of a bevel button: lighter when on, darker when
    off, so that a white caption reads on both."""
    canvas = Canvas(width, height)
    radius = min(4.0, height / 4.0)
    if on:
        border, top, bottom = (130, 130, 130), (100, 100, 100), (74, 74, 74)
    else:
        border, top, bottom = (84, 84, 84), (60, 60, 60), (48, 48, 48)
    canvas.fill(rounded_rect(0, 0, width, height, radius), border)
    canvas.fill(rounded_rect(1, 1, width - 1, height - 1, radius - 1), vertical(top, bottom, 1, height - 1))
    return canvas


# ---------------------------------------------------------------- the files

BEVEL_SIZES = [(18, 18), (20, 20), (22, 18), (22, 22), (26, 18), (43, 20), (80, 20), (150, 20)]
LETTERING = {
    "SchriftzugMac": ("Mac-Zolvo", 236, 60),
    "SchriftzugX": ("xZolvo", 242, 65),
    "SchriftzugWin": ("Win-Zolvo", 242, 65),
    "SchriftzugLin": ("Lin-Zolvo", 236, 60),
    "SchriftzugStore": ("Zolvo Store", 242, 65),
}
BLUE = ((40, 70, 190), (14, 34, 130))


def pictures():
    for w, h in BEVEL_SIZES:
        yield "Enabled%dx%d" % (w, h), bevel(w, h, True)
        yield "Disabled%dx%d" % (w, h), bevel(w, h, False)
    yield "KalenderIcon", calendar(17, LIGHT_INK, False)
    yield "KalenderIconDark", calendar(17, DARK_INK, True)
    yield "Linkspfeil", arrow(12, True, LIGHT_INK)
    yield "LinkspfeilDark", arrow(12, True, DARK_INK)
    yield "Rechtspfeil", arrow(12, False, LIGHT_INK)
    yield "RechtspfeilDark", arrow(12, False, DARK_INK)
    yield "LinksPfeilGross", arrow(20, True, LIGHT_INK)
    yield "LinksPfeilGrossDark", arrow(20, True, DARK_INK)
    yield "RechtsPfeilGross", arrow(20, False, LIGHT_INK)
    yield "RechtsPfeilGrossDark", arrow(20, False, DARK_INK)
    for name, (text, w, h) in LETTERING.items():
        yield name, lettering(text, w, h, BLUE)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources")
    for name, canvas in pictures():
        with open(os.path.join(folder, name + ".png"), "wb") as f:
            f.write(canvas.png())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the pictures of the reminder windows as PNG files (Python standard library only).

Usage: make-reminder-pictures.py OUTPUT_FOLDER

Each picture is a handful of filled shapes (ellipses, polygons, thick strokes), drawn in order
with a dark outline and anti-aliased by 4 x 4 samples per pixel. The output is the same on
every run, so the committed files change only when this script (or pictures.py, which holds
the point tests and the PNG writer it shares with the other picture scripts) does.
"""

import math
import os
import sys

from pictures import coverage, in_polygon, near_segment, png as encode_png

SAMPLES = 4


# ---------------------------------------------------------------- shapes

class Ellipse:
    def __init__(self, cx, cy, rx, ry, angle=0.0):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        self.c, self.s = math.cos(math.radians(angle)), math.sin(math.radians(angle))

    def inside(self, x, y):
        dx, dy = x - self.cx, y - self.cy
        u = dx * self.c + dy * self.s
        v = -dx * self.s + dy * self.c
        return (u / self.rx) ** 2 + (v / self.ry) ** 2 <= 1.0

    def bbox(self):
        r = max(self.rx, self.ry)
        return self.cx - r, self.cy - r, self.cx + r, self.cy + r

    def grow(self, d):
        e = Ellipse(self.cx, self.cy, self.rx + d, self.ry + d)
        e.c, e.s = self.c, self.s
        return e


class Capsule:
    """All points within r of the segment p-q."""

    def __init__(self, p, q, r):
        self.p, self.q, self.r = p, q, r

    def inside(self, x, y):
        return near_segment(x, y, self.p, self.q, self.r)

    def bbox(self):
        (ax, ay), (bx, by) = self.p, self.q
        return min(ax, bx) - self.r, min(ay, by) - self.r, max(ax, bx) + self.r, max(ay, by) + self.r

    def grow(self, d):
        return Capsule(self.p, self.q, self.r + d)


class Polygon:
    def __init__(self, points):
        self.points = points

    def inside(self, x, y):
        return in_polygon(self.points, x, y)

    def bbox(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs), min(ys), max(xs), max(ys)

    def grow(self, d):
        return Union([self, stroke(self.points, d, closed=True)])


class Union:
    def __init__(self, shapes):
        self.shapes = shapes

    def inside(self, x, y):
        return any(s.inside(x, y) for s in self.shapes)

    def bbox(self):
        boxes = [s.bbox() for s in self.shapes]
        return (min(b[0] for b in boxes), min(b[1] for b in boxes),
                max(b[2] for b in boxes), max(b[3] for b in boxes))

    def grow(self, d):
        return Union([s.grow(d) for s in self.shapes])


class Clip:
    """The part of shape that lies inside keep."""

    def __init__(self, shape, keep):
        self.shape, self.keep = shape, keep

    def inside(self, x, y):
        return self.shape.inside(x, y) and self.keep.inside(x, y)

    def bbox(self):
        return self.shape.bbox()

    def grow(self, d):
        return Clip(self.shape.grow(d), self.keep.grow(d))


def stroke(points, r, closed=False):
    pts = list(points) + ([points[0]] if closed else [])
    return Union([Capsule(pts[i], pts[i + 1], r) for i in range(len(pts) - 1)])


def arc(cx, cy, rx, ry, start, end, steps=16):
    """Points on an ellipse from angle start to end (degrees, 0 = right, 90 = down)."""
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / steps))) for i in range(steps + 1)]


def bezier(p0, p1, p2, p3, steps=16):
    out = []
    for i in range(steps + 1):
        t = i / steps
        a, b, c, d = (1 - t) ** 3, 3 * t * (1 - t) ** 2, 3 * t * t * (1 - t), t ** 3
        out.append((a * p0[0] + b * p1[0] + c * p2[0] + d * p3[0], a * p0[1] + b * p1[1] + c * p2[1] + d * p3[1]))
    return out


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied RGBA, 0..1

    def fill(self, shape, color, alpha=1.0):
        r, g, b = (c / 255.0 for c in color)
        x0, y0, x1, y1 = shape.bbox()
        for py in range(max(0, int(math.floor(y0))), min(self.h, int(math.ceil(y1)) + 1)):
            for px in range(max(0, int(math.floor(x0))), min(self.w, int(math.ceil(x1)) + 1)):
                hits = coverage(shape.inside, px, py, SAMPLES)
                if hits:
                    a = alpha * hits / (SAMPLES * SAMPLES)
                    d = self.px[py * self.w + px]
                    k = 1.0 - a
                    d[0] = r * a + d[0] * k
                    d[1] = g * a + d[1] * k
                    d[2] = b * a + d[2] * k
                    d[3] = a + d[3] * k

    def inked(self, shape, color, ink=(70, 40, 40), width=0.9):
        """A shape with a dark outline around it."""
        self.fill(shape.grow(width), ink)
        self.fill(shape, color)

    def greyed(self):
        """The disabled twin: grey, lighter and fainter."""
        out = Canvas(self.w, self.h)
        for i, (r, g, b, a) in enumerate(self.px):
            if a <= 0:
                continue
            luma = (0.30 * r + 0.59 * g + 0.11 * b) / a
            grey = 0.55 + 0.35 * luma
            fa = a * 0.8
            out.px[i] = [grey * fa, grey * fa, grey * fa, fa]
        return out

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray()
            for x in range(self.w):
                r, g, b, a = self.px[y * self.w + x]
                if a > 0:
                    r, g, b = r / a, g / a, b / a
                row += bytes(max(0, min(255, int(round(v * 255)))) for v in (r, g, b, a))
            rows.append(row)
        return encode_png(self.w, self.h, rows)


# ---------------------------------------------------------------- colours

SKIN = (255, 226, 200)
BLUSH = (255, 140, 150)
EYE = (60, 35, 30)
WHITE = (255, 255, 255)
MOUTH = (190, 50, 60)
TONGUE = (245, 120, 130)


def face(c, cx, cy, rx=26, ry=25):
    c.inked(Ellipse(cx, cy, rx, ry), SKIN)


def blush(c, cx, cy, spread):
    c.fill(Ellipse(cx - spread, cy, 4.5, 2.6), BLUSH, 0.6)
    c.fill(Ellipse(cx + spread, cy, 4.5, 2.6), BLUSH, 0.6)


def open_eye(c, x, y, look=(0.0, 0.0)):
    c.fill(Ellipse(x, y, 3.6, 5.2), EYE)
    c.fill(Ellipse(x + 1.0 + look[0], y - 1.8 + look[1], 1.4, 1.6), WHITE)


def hand(c, x, y, r=4.2):
    c.inked(Ellipse(x, y, r, r), SKIN)


# ---------------------------------------------------------------- pictures

def girl_pointing():
    """A cheerful girl pointing up to the left with one finger (towards the popup's text)."""
    c = Canvas(100, 137)
    hair = (185, 95, 45)
    dress = (240, 110, 150)
    # pigtails and the hair behind the head
    c.inked(Ellipse(20, 56, 10, 16, 20), hair)
    c.inked(Ellipse(84, 56, 10, 16, -20), hair)
    c.inked(Ellipse(52, 42, 33, 32), hair)
    # legs and shoes
    c.inked(Capsule((45, 118), (44, 130), 3.6), SKIN)
    c.inked(Capsule((59, 118), (60, 130), 3.6), SKIN)
    c.inked(Ellipse(42, 132, 6, 3.4), (170, 40, 60))
    c.inked(Ellipse(62, 132, 6, 3.4), (170, 40, 60))
    # the arm at rest, then the dress over its shoulder
    c.inked(Capsule((69, 84), (77, 104), 4.2), SKIN)
    hand(c, 78, 106)
    c.inked(Polygon([(40, 76), (64, 76), (82, 122), (22, 122)]), dress)
    c.inked(Polygon([(44, 76), (60, 76), (56, 86), (48, 86)]), WHITE)
    c.inked(Capsule((66, 80), (72, 92), 4.8), dress)
    # the pointing arm, its sleeve, the fist and the finger
    c.inked(Capsule((38, 82), (18, 66), 4.0), SKIN)
    c.inked(Capsule((39, 82), (31, 76), 5.0), dress)
    c.inked(Capsule((14, 62), (6, 52), 1.9), SKIN)
    hand(c, 16, 64, 4.6)
    # the head
    face(c, 52, 46)
    c.fill(Polygon(bezier((24, 40), (28, 14), (76, 14), (80, 40)) + [(70, 30), (62, 36), (56, 28),
                                                                       (46, 35), (38, 28), (30, 38)]), hair)
    c.inked(Ellipse(22, 44, 3.6, 3.6), (250, 210, 60))  # hair ties
    c.inked(Ellipse(82, 44, 3.6, 3.6), (250, 210, 60))
    open_eye(c, 42, 50)
    open_eye(c, 62, 50)
    blush(c, 52, 59, 16)
    # a wide open smile
    c.fill(Clip(Ellipse(52, 60, 7, 6.5), Polygon([(40, 60), (64, 60), (64, 70), (40, 70)])), MOUTH)
    c.fill(Clip(Ellipse(52, 66, 4, 2.5), Ellipse(52, 60, 7, 6.5)), TONGUE)
    return c


def girl_yawning():
    """A yawning girl in pyjamas and nightcap, stretching one arm, a pillow in the other hand."""
    c = Canvas(97, 156)
    hair = (110, 70, 45)
    pyjamas = (150, 195, 245)
    cap = (120, 130, 220)
    c.inked(Ellipse(46, 54, 30, 29), hair)
    # legs in pyjama trousers, slippers
    c.inked(Polygon([(34, 120), (47, 120), (46, 145), (34, 145)]), pyjamas)
    c.inked(Polygon([(49, 120), (62, 120), (62, 145), (50, 145)]), pyjamas)
    c.inked(Ellipse(38, 148, 7, 3.6), (240, 150, 180))
    c.inked(Ellipse(59, 148, 7, 3.6), (240, 150, 180))
    # the stretching arm goes up behind the head
    c.inked(Capsule((62, 90), (78, 62), 4.2), pyjamas)
    c.inked(Capsule((78, 62), (82, 44), 4.0), pyjamas)
    hand(c, 83, 40)
    # the jacket
    c.inked(Polygon([(34, 84), (60, 84), (68, 124), (28, 124)]), pyjamas)
    c.inked(Polygon([(40, 84), (54, 84), (47, 96)]), WHITE)
    for y in (100, 109, 118):
        c.inked(Ellipse(47, y, 1.6, 1.6), WHITE, width=0.6)
    for (x, y) in ((37, 104), (57, 98), (40, 118), (60, 114), (52, 124)):
        c.fill(Ellipse(x, y, 1.8, 1.8), (250, 240, 150))
    # the pillow hanging from the other hand
    pillow = Union([Polygon([(6, 110), (26, 106), (29, 124), (9, 129)])] +
                   [Ellipse(x, y, 3, 3) for (x, y) in ((6, 110), (26, 106), (29, 124), (9, 129))])
    c.inked(pillow, (236, 236, 255))
    c.inked(Capsule((34, 90), (24, 108), 4.2), pyjamas)
    hand(c, 23, 110)
    # the head, eyes shut, mouth wide open
    face(c, 46, 58, 25, 24)
    c.fill(Polygon(bezier((21, 54), (22, 30), (70, 30), (71, 54)) + [(62, 44), (52, 48), (44, 42), (30, 50)]), hair)
    c.fill(stroke(arc(37, 58, 4.5, 3.0, 200, 340), 0.9), EYE)
    c.fill(stroke(arc(55, 58, 4.5, 3.0, 200, 340), 0.9), EYE)
    c.fill(Ellipse(62, 54, 1.5, 2.2), (140, 200, 255))  # a tear of the yawn
    blush(c, 46, 66, 15)
    c.inked(Ellipse(46, 71, 5.5, 7.0), MOUTH, width=0.7)
    c.fill(Clip(Ellipse(46, 76, 3.5, 2.5), Ellipse(46, 71, 5.5, 7.0)), TONGUE)
    # the nightcap, flopping to the left, with its pompom
    c.inked(Polygon([(22, 44), (70, 44), (52, 20), (30, 12), (8, 24)]), cap)
    c.inked(Capsule((22, 44), (70, 44), 3.2), WHITE)
    for (x, y) in ((46, 30), (32, 24), (58, 36)):
        c.fill(Ellipse(x, y, 1.8, 1.8), (250, 240, 150))
    c.inked(Ellipse(8, 26, 5, 5), WHITE)
    # Zzz
    for (x, y, s) in ((76, 10, 5), (86, 20, 4)):
        c.fill(stroke([(x, y), (x + s, y), (x, y + s), (x + s, y + s)], 0.8), (80, 90, 180))
    return c


def girl_thinking():
    """A girl thinking, a finger at her chin, eyes up, a question mark above."""
    c = Canvas(84, 140)
    hair = (80, 50, 35)
    dress = (70, 180, 150)
    c.inked(Ellipse(42, 50, 31, 30), hair)
    c.inked(Polygon([(12, 50), (72, 50), (74, 78), (10, 78)]), hair)  # a bob down to the shoulders
    # legs and shoes
    c.inked(Capsule((36, 116), (35, 130), 3.5), SKIN)
    c.inked(Capsule((49, 116), (50, 130), 3.5), SKIN)
    c.inked(Ellipse(33, 133, 6, 3.4), (90, 60, 140))
    c.inked(Ellipse(52, 133, 6, 3.4), (90, 60, 140))
    # the dress, the arm folded across the waist
    c.inked(Polygon([(30, 80), (54, 80), (70, 120), (14, 120)]), dress)
    c.inked(Polygon([(34, 80), (50, 80), (42, 90)]), WHITE)
    c.inked(Capsule((56, 86), (60, 102), 4.4), dress)
    c.inked(Capsule((60, 102), (44, 104), 3.8), SKIN)
    # the arm going up to the chin, with one finger along the cheek
    c.inked(Capsule((28, 86), (22, 100), 4.4), dress)
    c.inked(Capsule((22, 100), (30, 80), 3.8), SKIN)
    hand(c, 31, 77, 4.2)
    # the head, tilted a little
    face(c, 42, 52, 24, 24)
    c.fill(Polygon(bezier((18, 50), (18, 22), (66, 22), (66, 50)) + [(60, 40), (50, 35), (40, 42),
                                                                       (30, 36), (24, 46)]), hair)
    open_eye(c, 34, 54, (0.6, -0.8))
    open_eye(c, 51, 54, (0.6, -0.8))
    c.fill(stroke(arc(34, 47, 4, 2.5, 200, 330), 0.6), EYE)  # brows raised
    c.fill(stroke(arc(51, 47, 4, 2.5, 210, 340), 0.6), EYE)
    blush(c, 42, 62, 14)
    c.fill(stroke([(44, 67), (50, 66)], 0.9), MOUTH)
    c.inked(Capsule((32, 76), (35, 68), 1.8), SKIN, width=0.7)  # the finger at the chin
    # the question mark
    qm = (230, 80, 90)
    c.fill(stroke(arc(70, 10, 5, 5, 180, 405) + [(70, 20)], 1.6), qm)
    c.fill(Ellipse(70, 25, 1.8, 1.8), qm)
    return c


def monitor():
    """A 16 x 16 monitor with a smiling face on its screen."""
    c = Canvas(16, 16)
    frame = (90, 95, 110)
    c.fill(Polygon([(6, 12), (10, 12), (11.5, 15), (4.5, 15)]), frame)
    c.fill(Union([Polygon([(1.5, 1), (14.5, 1), (15, 1.5), (15, 11.5), (14.5, 12), (1.5, 12), (1, 11.5), (1, 1.5)])]),
           frame)
    c.fill(Polygon([(2.5, 2.5), (13.5, 2.5), (13.5, 10.5), (2.5, 10.5)]), (120, 200, 250))
    c.fill(Ellipse(6, 5.4, 0.9, 1.1), (30, 30, 60))
    c.fill(Ellipse(10, 5.4, 0.9, 1.1), (30, 30, 60))
    c.fill(stroke(arc(8, 6.6, 2.6, 2.0, 20, 160, 8), 0.55), (200, 30, 60))
    return c


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    m = monitor()
    pictures = {
        "girl-pointing.png": girl_pointing(),
        "girl-yawning.png": girl_yawning(),
        "girl-thinking.png": girl_thinking(),
        "monitor.png": m,
        "monitor-disabled.png": m.greyed(),
    }
    for name, canvas in pictures.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(canvas.png())


if __name__ == "__main__":
    main()

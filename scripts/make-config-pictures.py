#!/usr/bin/env python3
"""Draws the options dialog's button pictures (16x16 PNG, normal and greyed).

Run from the repository root: python3 scripts/make-config-pictures.py
Writes resources/config/<name>.png and resources/config/<name>-disabled.png.
Python's standard library only; the shapes and the PNG writer are shared, in pictures.py.
"""
import math
import os

from pictures import circle, coverage, polygon, polyline, rect, write_png

SIZE = 16
SAMPLES = 4  # per axis, for smooth edges


# --- shapes: functions (x, y) -> inside?, in pixel coordinates (0..16) ---------------

def arc(cx, cy, r, width, a0, a1):
    """A ring piece between angles a0..a1 (degrees, 0 = right, counter-clockwise on screen)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        a = math.degrees(math.atan2(cy - y, x - cx))
        return abs(d - r) <= width / 2 and a0 <= a <= a1
    return inside


# --- painting ----------------------------------------------------------------------

def blank():
    return [[(0.0, 0.0, 0.0, 0.0) for _ in range(SIZE)] for _ in range(SIZE)]


def paint(img, shape, colour):
    r, g, b = (c / 255 for c in colour)
    for py in range(SIZE):
        for px in range(SIZE):
            a = coverage(shape, px, py, SAMPLES) / (SAMPLES * SAMPLES)
            if a == 0:
                continue
            dr, dg, db, da = img[py][px]
            oa = a + da * (1 - a)
            img[py][px] = ((r * a + dr * da * (1 - a)) / oa, (g * a + dg * da * (1 - a)) / oa,
                           (b * a + db * da * (1 - a)) / oa, oa)


def greyed(img):
    """The classic disabled look: the picture's shape in grey over a white copy one pixel down-right."""
    out = blank()
    solid = [[img[y][x][3] for x in range(SIZE)] for y in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            shade = solid[y][x]
            light = solid[y - 1][x - 1] if x > 0 and y > 0 else 0.0
            if shade > 0:
                lum = 0.3 * img[y][x][0] + 0.59 * img[y][x][1] + 0.11 * img[y][x][2]
                g = 0.50 + 0.25 * lum  # dark parts mid grey, light parts lighter
                out[y][x] = (g, g, g, shade)
            elif light > 0:
                out[y][x] = (1.0, 1.0, 1.0, light)
    return out


def save(path, img):
    rows = [bytes(round(max(0.0, min(1.0, c)) * 255) for px in row for c in px) for row in img]
    write_png(path, SIZE, SIZE, rows)


# --- the pictures ------------------------------------------------------------------

DARK = (40, 40, 40)
GREEN = (0, 150, 40)
RED = (200, 30, 30)
BLUE = (30, 80, 190)
FOLDER = (235, 190, 60)
FOLDER_EDGE = (150, 110, 20)


def ok():
    img = blank()
    paint(img, polyline([(2.5, 8.5), (6.5, 12.5), (13.5, 3.5)], 1.5), GREEN)
    return img


def cancel():
    img = blank()
    paint(img, polyline([(3.5, 3.5), (12.5, 12.5)], 1.4), RED)
    paint(img, polyline([(12.5, 3.5), (3.5, 12.5)], 1.4), RED)
    return img


def speaker(img):
    paint(img, polygon([(1.5, 6), (4.5, 6), (8.5, 2.5), (8.5, 13.5), (4.5, 10), (1.5, 10)]), DARK)


def listen():
    img = blank()
    speaker(img)
    paint(img, arc(8.5, 8, 3.2, 1.3, -50, 50), BLUE)
    paint(img, arc(8.5, 8, 6.0, 1.3, -50, 50), BLUE)
    return img


def folder(img):
    paint(img, polygon([(0.5, 4), (5.5, 4), (7, 5.5), (13.5, 5.5), (13.5, 14), (0.5, 14)]), FOLDER_EDGE)
    paint(img, polygon([(1.5, 5), (5, 5), (6.5, 6.5), (12.5, 6.5), (12.5, 13), (1.5, 13)]), FOLDER)


def browse_wave():
    img = blank()
    folder(img)
    # a quaver at the top right
    paint(img, circle(11.2, 11.0, 2.0), BLUE)
    paint(img, rect(12.3, 2.0, 13.5, 11.0), BLUE)
    paint(img, polygon([(12.3, 2.0), (15.5, 4.0), (15.5, 6.0), (12.3, 4.2)]), BLUE)
    return img


def browse_program():
    img = blank()
    folder(img)
    # a small program window at the top right
    paint(img, rect(8.0, 1.0, 16.0, 9.0), BLUE)
    paint(img, rect(9.0, 3.0, 15.0, 8.0), (255, 255, 255))
    return img


def start():
    img = blank()
    paint(img, rect(0.5, 2.0, 15.5, 12.5), DARK)
    paint(img, rect(2.0, 3.5, 14.0, 11.0), BLUE)
    paint(img, rect(5.0, 13.0, 11.0, 14.5), DARK)
    paint(img, polygon([(6.0, 4.8), (11.5, 7.25), (6.0, 9.7)]), (120, 230, 120))
    return img


PICTURES = {
    "ok": ok,
    "cancel": cancel,
    "listen": listen,
    "browse-wave": browse_wave,
    "browse-program": browse_program,
    "start": start,
}


def main():
    out = os.path.join("resources", "config")
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES.items():
        img = draw()
        save(os.path.join(out, name + ".png"), img)
        save(os.path.join(out, name + "-disabled.png"), greyed(img))


if __name__ == "__main__":
    main()

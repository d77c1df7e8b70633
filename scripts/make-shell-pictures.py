#!/usr/bin/env python3
"""Draws the main window's toolbar pictures as PNG files, with nothing beyond the standard
library (the shapes and the PNG writer are shared with the other picture scripts, in
pictures.py). The program icon has its own master, resources/icons/tivoket.svg, from which
scripts/make-icons makes its sizes.

Run from the repository's top folder:  python3 scripts/make-shell-pictures.py
Writes resources/shell/*.png.
Toolbar pictures are 32 x 16 strips: the normal picture, then its greyed form.
"""

import math
import os

from pictures import circle, polygon, rect, round_rect, sample_points, write_png

SAMPLES = 4  # per axis, for smooth edges


# --- shapes: each is a function (x, y) -> bool in a 0..1 unit square -------------------

def ring(cx, cy, r_out, r_in, gap_from=None, gap_to=None):
    """A ring; angles in degrees, 0 = up, clockwise; the gap is left out."""
    def inside(x, y):
        d2 = (x - cx) ** 2 + (y - cy) ** 2
        if not (r_in * r_in <= d2 <= r_out * r_out):
            return False
        if gap_from is None:
            return True
        a = math.degrees(math.atan2(x - cx, cy - y)) % 360
        lo, hi = gap_from % 360, gap_to % 360
        in_gap = lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
        return not in_gap
    return inside


# --- painting ---------------------------------------------------------------------------

def render(size, layers):
    """layers: list of (shape, (r, g, b[, a])). Later layers paint over earlier ones."""
    pixels = []
    n = SAMPLES
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sx, sy in sample_points(px, py, n):
                x, y = sx / size, sy / size
                colour = None
                for shape, c in layers:
                    if shape(x, y):
                        colour = c
                if colour is not None:
                    a = (colour[3] if len(colour) > 3 else 255) / 255.0
                    acc[0] += colour[0] * a
                    acc[1] += colour[1] * a
                    acc[2] += colour[2] * a
                    acc[3] += a
            total = n * n
            alpha = acc[3] / total
            if alpha > 0:
                row.append((round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]),
                            round(alpha * 255)))
            else:
                row.append((0, 0, 0, 0))
        pixels.append(row)
    return pixels


def greyed(pixels):
    """The disabled look: grey, lighter and flatter than the picture itself."""
    out = []
    for row in pixels:
        new_row = []
        for r, g, b, a in row:
            lum = 0.299 * r + 0.587 * g + 0.114 * b
            v = round(120 + lum * 0.45)
            new_row.append((v, v, v, round(a * 0.85)))
        out.append(new_row)
    return out


def side_by_side(left, right):
    return [a + b for a, b in zip(left, right)]


def save(path, pixels):
    write_png(path, len(pixels[0]), len(pixels), [bytes(v for p in row for v in p) for row in pixels])


# --- the pictures -----------------------------------------------------------------------

NAVY = (24, 44, 96)
RED = (200, 36, 36)
GREEN = (40, 140, 60)
WHITE = (255, 255, 255)
BLUE = (30, 90, 200)


def sort_picture():
    return [
        (rect(0.06, 0.12, 0.34, 0.24), NAVY),
        (rect(0.06, 0.38, 0.50, 0.50), NAVY),
        (rect(0.06, 0.64, 0.66, 0.76), NAVY),
        (rect(0.76, 0.08, 0.86, 0.66), GREEN),
        (polygon([(0.64, 0.60), (0.98, 0.60), (0.81, 0.94)]), GREEN),
    ]


def options_picture():
    layers = []
    for y, knob in ((0.20, 0.68), (0.50, 0.32), (0.80, 0.56)):
        layers.append((rect(0.06, y - 0.04, 0.94, y + 0.04), (90, 90, 100)))
        layers.append((round_rect(knob - 0.10, y - 0.14, knob + 0.10, y + 0.14, 0.04), BLUE))
    return layers


def about_picture():
    return [
        (circle(0.5, 0.5, 0.46), BLUE),
        (circle(0.5, 0.27, 0.08), WHITE),
        (rect(0.42, 0.42, 0.58, 0.80), WHITE),
        (rect(0.34, 0.42, 0.58, 0.50), WHITE),
        (rect(0.34, 0.72, 0.66, 0.80), WHITE),
    ]


def help_picture():
    return [
        (circle(0.5, 0.5, 0.46), (36, 140, 80)),
        (ring(0.5, 0.36, 0.22, 0.10, 200, 260), WHITE),
        (rect(0.44, 0.50, 0.56, 0.64), WHITE),
        (circle(0.5, 0.79, 0.075), WHITE),
    ]


def hide_picture():
    return [
        (rect(0.04, 0.06, 0.84, 0.62), NAVY),
        (rect(0.10, 0.20, 0.78, 0.56), WHITE),
        (rect(0.44, 0.60, 0.56, 0.78), GREEN),
        (polygon([(0.30, 0.72), (0.70, 0.72), (0.50, 0.96)]), GREEN),
        (rect(0.06, 0.90, 0.28, 0.96), (90, 90, 100)),
        (rect(0.72, 0.90, 0.96, 0.96), (90, 90, 100)),
    ]


def exit_picture():
    return [
        (ring(0.5, 0.54, 0.42, 0.28, 330, 30), RED),
        (round_rect(0.42, 0.04, 0.58, 0.56, 0.06), RED),
    ]


def guide_picture():
    """A page of the programme guide (rows of times and titles) with a green plus: add from it."""
    layers = [(rect(0.02, 0.04, 0.78, 0.84), NAVY), (rect(0.08, 0.10, 0.72, 0.78), WHITE)]
    for y in (0.18, 0.40, 0.62):
        layers.append((rect(0.12, y, 0.26, y + 0.10), RED))
        layers.append((rect(0.32, y, 0.68, y + 0.10), NAVY))
    layers.append((rect(0.54, 0.74, 0.98, 0.86), GREEN))
    layers.append((rect(0.70, 0.58, 0.82, 1.00), GREEN))
    return layers


def main():
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    shell = os.path.join(top, "resources", "shell")
    for name, layers in (("sort", sort_picture()), ("options", options_picture()), ("help", help_picture()),
                         ("hide", hide_picture()), ("exit", exit_picture()), ("guide", guide_picture())):
        picture = render(16, layers)
        save(os.path.join(shell, f"{name}.png"), side_by_side(picture, greyed(picture)))
    save(os.path.join(shell, "about.png"), render(16, about_picture()))


if __name__ == "__main__":
    main()

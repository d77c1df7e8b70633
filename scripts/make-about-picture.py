#!/usr/bin/env python3
"""Draws the About box picture (120 x 150): a cheerful TV set with a face, antennas and legs.

Standard library only (the shapes and the PNG writer are shared, in pictures.py). Each pixel is
sampled 4 x 4 times against simple shapes, painted back to front, so the edges come out smooth.
Run from the repository root:

    python3 scripts/make-about-picture.py resources/about/ProgramIcon.png
"""
import sys

from pictures import circle, ellipse, minus, round_rect, sample_points, segment, union, write_png

W, H = 120, 150
SS = 4  # samples per pixel along each axis


def outline(shape, grow):
    """The shape grown by `grow` pixels in the four axis and four diagonal directions."""
    d = grow * 0.7071
    offsets = [(0, 0), (grow, 0), (-grow, 0), (0, grow), (0, -grow), (d, d), (-d, d), (d, -d), (-d, -d)]
    return lambda x, y: any(shape(x + ox, y + oy) for ox, oy in offsets)


INK = (40, 30, 30)
SKY_TOP, SKY_BOTTOM = (120, 200, 255), (255, 250, 205)

body = round_rect(12, 38, 104, 112, 14)
screen = round_rect(22, 47, 82, 100, 9)
knob1 = circle(93, 56, 5)
knob2 = circle(93, 72, 5)
speaker = union(*[segment(88, y, 98, y, 1.2) for y in (86, 91, 96)])
antenna_l = segment(46, 38, 30, 12, 2.0)
antenna_r = segment(66, 38, 84, 10, 2.0)
ball_l = circle(30, 12, 5)
ball_r = circle(84, 10, 5)
leg_l = segment(36, 110, 32, 130, 4)
leg_r = segment(80, 110, 84, 130, 4)
foot_l = ellipse(27, 133, 10, 5)
foot_r = ellipse(89, 133, 10, 5)
arm_l = union(segment(13, 78, 3, 62, 3.5), circle(3, 60, 5))
arm_r = union(segment(103, 92, 112, 104, 3.5), circle(113, 106, 5))
eye_l = ellipse(41, 67, 4.5, 6)
eye_r = ellipse(63, 67, 4.5, 6)
shine_l = circle(42.5, 64.5, 1.6)
shine_r = circle(64.5, 64.5, 1.6)
cheek_l = ellipse(32, 80, 5, 3)
cheek_r = ellipse(72, 80, 5, 3)
mouth = minus(ellipse(52, 80, 11, 11), union(ellipse(52, 76, 14, 8), lambda x, y: y < 80))
tongue = minus(ellipse(52, 90, 6, 4), lambda x, y: not mouth(x, y))
ground = ellipse(58, 139, 50, 6)
sparkles = union(*[union(segment(cx - 4, cy, cx + 4, cy, 0.9), segment(cx, cy - 4, cx, cy + 4, 0.9))
                   for cx, cy in ((10, 22), (106, 30), (112, 130), (8, 120))])

# Back to front: (shape, colour).
LAYERS = [
    (ground, (230, 200, 120)),
    (sparkles, (255, 255, 255)),
    (outline(union(antenna_l, antenna_r), 1.2), INK),
    (union(antenna_l, antenna_r), (150, 150, 160)),
    (outline(union(ball_l, ball_r), 1.5), INK),
    (union(ball_l, ball_r), (255, 80, 110)),
    (outline(union(leg_l, leg_r, foot_l, foot_r, arm_l, arm_r), 1.5), INK),
    (union(leg_l, leg_r, arm_l, arm_r), (235, 110, 40)),
    (union(foot_l, foot_r), (200, 60, 40)),
    (outline(body, 2.0), INK),
    (body, (250, 140, 50)),
    (outline(screen, 2.0), INK),
    (screen, (190, 235, 255)),
    (lambda x, y: screen(x, y) and y < 58 and x < 45, (225, 248, 255)),
    (outline(union(knob1, knob2), 1.2), INK),
    (union(knob1, knob2), (255, 220, 60)),
    (speaker, INK),
    (union(cheek_l, cheek_r), (255, 150, 170)),
    (union(eye_l, eye_r), INK),
    (union(shine_l, shine_r), (255, 255, 255)),
    (mouth, (150, 30, 40)),
    (tongue, (255, 120, 140)),
]


def background(y):
    t = min(1.0, y / (H - 1))
    return tuple(round(a + (b - a) * t) for a, b in zip(SKY_TOP, SKY_BOTTOM))


def bounding_box(shape):
    """The pixels a shape touches, found on the pixel centres and widened by two pixels."""
    hits = [(x, y) for y in range(H) for x in range(W) if shape(x + 0.5, y + 0.5)]
    if not hits:
        return (0, 0, -1, -1)
    xs, ys = [p[0] for p in hits], [p[1] for p in hits]
    return (min(xs) - 2, min(ys) - 2, max(xs) + 2, max(ys) + 2)


BOXES = [bounding_box(shape) for shape, _ in LAYERS]


def pixel(px, py):
    layers = [layer for layer, (x0, y0, x1, y1) in zip(LAYERS, BOXES) if x0 <= px <= x1 and y0 <= py <= y1]
    total = [0, 0, 0]
    for x, y in sample_points(px, py, SS):
        colour = background(y)
        for shape, c in layers:
            if shape(x, y):
                colour = c
        for i in range(3):
            total[i] += colour[i]
    return bytes(round(v / (SS * SS)) for v in total)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "resources/about/ProgramIcon.png"
    rows = [b"".join(pixel(x, y) for x in range(W)) for y in range(H)]
    write_png(out, W, H, rows, alpha=False)


if __name__ == "__main__":
    main()

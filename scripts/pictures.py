"""What the make-*-picture(s).py scripts share: point-in-shape tests, shapes, sampling and PNG output.

Python's standard library only. A shape is a function (x, y) -> bool; the scripts paint shapes back
to front and sample each pixel several times along each axis for smooth edges. The arithmetic is
kept exactly as it is so that the committed pictures come out the same to the byte.
"""
import os
import struct
import zlib


# --- point tests ---------------------------------------------------------------------

def in_polygon(points, x, y):
    """Even-odd rule: a ray to the right of (x, y) crosses the outline an odd number of times."""
    hit = False
    j = len(points) - 1
    for i, (xi, yi) in enumerate(points):
        xj, yj = points[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            hit = not hit
        j = i
    return hit


def near_segment(x, y, a, b, r):
    """Whether (x, y) lies within r of the segment a-b (a capsule; a dot where a == b)."""
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= r * r


# --- shapes --------------------------------------------------------------------------

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def round_rect(x0, y0, x1, y1, r):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        cx = min(max(x, x0 + r), x1 - r)
        cy = min(max(y, y0 + r), y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return inside


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def segment(ax, ay, bx, by, half_width):
    return lambda x, y: near_segment(x, y, (ax, ay), (bx, by), half_width)


def polyline(points, half_width):
    """A thick line through the points, with round joins and ends."""
    pieces = list(zip(points, points[1:]))
    return lambda x, y: any(near_segment(x, y, a, b, half_width) for a, b in pieces)


def polygon(points):
    return lambda x, y: in_polygon(points, x, y)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


# --- sampling and output -------------------------------------------------------------

def sample_points(px, py, n):
    """The n x n points at which pixel (px, py) is sampled, row by row."""
    for sy in range(n):
        for sx in range(n):
            yield px + (sx + 0.5) / n, py + (sy + 0.5) / n


def coverage(shape, px, py, n):
    """How many of pixel (px, py)'s n x n sample points lie inside the shape."""
    return sum(1 for x, y in sample_points(px, py, n) if shape(x, y))


def png(width, height, rows, alpha=True):
    """A PNG file's bytes; rows are the scanlines, 8 bits a channel, RGBA (or RGB without alpha)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def write_png(path, width, height, rows, alpha=True):
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(path, "wb") as f:
        f.write(png(width, height, rows, alpha))

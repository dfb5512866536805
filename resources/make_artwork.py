#!/usr/bin/env python3
"""Draws Quillmarsh's pictures and writes them as PNG files next to this script.

The pictures are the source of truth here: shapes are described as signed distance functions and
rasterised with one-pixel anti-aliasing, so the output is the same on every machine. Only the Python
standard library is used. Run it after changing a shape and commit the PNG files it writes:

    python3 resources/make_artwork.py

icon.png        500 x 500  a dark padlock on a light rounded square (window icon, zoomed-out window)
hicolor/        the same icon for the desktop's icon theme: quillmarsh-N.png at the theme's sizes
                (16 to 256 pixels, each drawn at its size) and quillmarsh.svg, the scalable one
banner.png      438 x 192  grey and black padlocks and keys on a light background, room on the
                           right for the words the program draws on it
eye_open.png     72 x 61   a plain eye in thin black outlines (password shown)
eye_crossed.png  72 x 61   the same eye crossed out (password hidden)
about_logo.png  900 x 168  the About box's head: padlocks and a key on the left of a light strip, room
                           on the right for the name the program writes on it
status_checking.png, status_failed.png, status_newer.png, status_current.png
                 48 x 48   the update check's state: an amber clock, a red cross, a blue arrow pointing
                           down, a green tick
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


# ---------------------------------------------------------------------------------------------------
# Canvas and PNG output


class Canvas:
    def __init__(self, width, height, background=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [[list(map(float, background)) for _ in range(width)] for _ in range(height)]

    def paint(self, sdf, colour, bbox=None, opacity=1.0):
        """Composites colour (a tuple or a function of x, y) wherever sdf(x, y) < 0, anti-aliased."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        for y in range(y0, y1):
            row = self.pixels[y]
            py = y + 0.5
            for x in range(x0, x1):
                px = x + 0.5
                d = sdf(px, py)
                coverage = 0.5 - d
                if coverage <= 0.0:
                    continue
                if coverage > 1.0:
                    coverage = 1.0
                c = colour(px, py) if callable(colour) else colour
                alpha = coverage * opacity * (c[3] / 255.0 if len(c) > 3 else 1.0)
                over(row[x], c, alpha)

    def erase(self, sdf, bbox=None):
        """Makes the inside of sdf transparent (used to cut gaps into outlines)."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.width, self.height)
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                coverage = min(1.0, max(0.0, 0.5 - sdf(x + 0.5, y + 0.5)))
                self.pixels[y][x][3] *= 1.0 - coverage

    def write_png(self, name):
        raw = bytearray()
        for row in self.pixels:
            raw.append(0)  # filter type: none
            for r, g, b, a in row:
                raw += bytes((clamp8(r), clamp8(g), clamp8(b), clamp8(a)))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        data += chunk(b"IEND", b"")
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


def clamp8(v):
    return max(0, min(255, int(round(v))))


def over(dst, colour, alpha):
    """Source-over compositing of colour with the given alpha onto dst (non-premultiplied RGBA)."""
    if alpha <= 0.0:
        return
    dst_a = dst[3] / 255.0
    out_a = alpha + dst_a * (1.0 - alpha)
    for i in range(3):
        dst[i] = (colour[i] * alpha + dst[i] * dst_a * (1.0 - alpha)) / out_a
    dst[3] = out_a * 255.0


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def vertical_gradient(top_colour, bottom_colour, y0, y1):
    return lambda x, y: mix(top_colour, bottom_colour, (y - y0) / (y1 - y0))


# ---------------------------------------------------------------------------------------------------
# Signed distance functions (negative inside, in pixels)


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rounded_box(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2

    def sdf(x, y):
        qx = abs(x - cx) - (hx - r)
        qy = abs(y - cy) - (hy - r)
        return math.hypot(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r

    return sdf


def segment(ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def sdf(x, y):
        t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        return math.hypot(x - (ax + t * dx), y - (ay + t * dy)) - half_width

    return sdf


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersection(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def subtract(shape, hole):
    return lambda x, y: max(shape(x, y), -hole(x, y))


def outline(shape, half_width):
    return lambda x, y: abs(shape(x, y)) - half_width


def rotated(shape, cx, cy, degrees):
    c, s = math.cos(math.radians(-degrees)), math.sin(math.radians(-degrees))
    return lambda x, y: shape(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)


def half_plane_above(y_limit):
    return lambda x, y: y - y_limit


# ---------------------------------------------------------------------------------------------------
# Motifs


def padlock(cx, top, width, shackle_thickness):
    """Returns (shackle, body, keyhole) shapes of a padlock whose shackle starts at top."""
    body_top = top + width * 0.62
    body = rounded_box(cx - width / 2, body_top, cx + width / 2, body_top + width * 0.78, width * 0.12)
    radius = width * 0.30
    arc_centre_y = top + radius + shackle_thickness / 2
    ring = outline(circle(cx, arc_centre_y, radius), shackle_thickness / 2)
    arc = intersection(ring, half_plane_above(arc_centre_y))
    legs = union(
        rounded_box(cx - radius - shackle_thickness / 2, arc_centre_y - 1, cx - radius + shackle_thickness / 2,
                    body_top + 2, 0),
        rounded_box(cx + radius - shackle_thickness / 2, arc_centre_y - 1, cx + radius + shackle_thickness / 2,
                    body_top + 2, 0),
    )
    shackle = union(arc, legs)
    hole_y = body_top + width * 0.30
    keyhole = union(
        circle(cx, hole_y, width * 0.085),
        rounded_box(cx - width * 0.04, hole_y, cx + width * 0.04, hole_y + width * 0.24, width * 0.03),
    )
    return shackle, body, keyhole


def key(bow_x, bow_y, length, size, degrees):
    """A key lying along +x from its bow, turned by degrees around the bow's centre."""
    bow = subtract(circle(bow_x, bow_y, size), circle(bow_x, bow_y, size * 0.45))
    shaft = rounded_box(bow_x + size * 0.8, bow_y - size * 0.22, bow_x + length, bow_y + size * 0.22, size * 0.1)
    bit_x = bow_x + length - size * 1.3
    teeth = union(
        rounded_box(bit_x, bow_y, bit_x + size * 0.38, bow_y + size * 0.9, size * 0.06),
        rounded_box(bit_x + size * 0.62, bow_y, bit_x + size * 1.0, bow_y + size * 0.65, size * 0.06),
        rounded_box(bit_x + size * 1.0, bow_y, bit_x + size * 1.3, bow_y + size * 0.8, size * 0.06),
    )
    return rotated(union(bow, shaft, teeth), bow_x, bow_y, degrees)


def shadow_of(shape, blur):
    """A soft shadow: coverage falls off over blur pixels outside the shape."""
    return lambda x, y: shape(x, y) / blur * 4.0 - 0.5


# ---------------------------------------------------------------------------------------------------
# The pictures


def draw_icon(size=500, name="icon.png"):
    """The padlock tile, drawn at any size from the 500-pixel design (s scales every length)."""
    s = size / 500.0
    canvas = Canvas(size, size)
    tile = rounded_box(14 * s, 14 * s, 486 * s, 486 * s, 96 * s)
    canvas.paint(shadow_of(rounded_box(14 * s, 20 * s, 486 * s, 492 * s, 96 * s), 14 * s), (40, 50, 60, 60))
    canvas.paint(tile, vertical_gradient((250, 251, 253), (222, 228, 235), 14 * s, 486 * s))
    canvas.paint(outline(rounded_box(16 * s, 16 * s, 484 * s, 484 * s, 94 * s), max(2.0 * s, 0.5)), (168, 178, 190))

    shackle, body, keyhole = padlock(250 * s, 70 * s, 270 * s, 46 * s)
    shackle_colour = vertical_gradient((92, 104, 118), (52, 62, 74), 70 * s, 250 * s)
    body_colour = vertical_gradient((58, 69, 83), (27, 33, 42), 237 * s, 448 * s)
    canvas.paint(shadow_of(body, 26 * s), (20, 28, 36, 90), bbox=(80 * s, 200 * s, 420 * s, 480 * s))
    canvas.paint(shackle, shackle_colour, bbox=(100 * s, 60 * s, 400 * s, 260 * s))
    canvas.paint(body, body_colour, bbox=(100 * s, 220 * s, 400 * s, 470 * s))
    highlight = intersection(rounded_box(126 * s, 248 * s, 374 * s, 300 * s, 24 * s), body)
    canvas.paint(highlight, (255, 255, 255, 16), bbox=(100 * s, 240 * s, 400 * s, 310 * s))
    canvas.paint(keyhole, (236, 240, 245), bbox=(200 * s, 300 * s, 300 * s, 420 * s))
    canvas.write_png(name)


# The sizes of the icon theme's folders (hicolor/NxN/apps) that desktops ask for.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def draw_theme_icons():
    os.makedirs(os.path.join(HERE, "hicolor"), exist_ok=True)
    for size in THEME_SIZES:
        draw_icon(size, os.path.join("hicolor", "quillmarsh-%d.png" % size))


def write_icon_svg():
    """The padlock tile as a scalable picture, with the shapes and colours of draw_icon."""
    width, thickness, top, cx = 270.0, 46.0, 70.0, 250.0
    body_top = top + width * 0.62
    body_bottom = body_top + width * 0.78
    radius = width * 0.30
    arc_y = top + radius + thickness / 2
    hole_y = body_top + width * 0.30

    def rgb(c):
        return "#%02x%02x%02x" % c[:3]

    svg = f"""<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="500" height="500" viewBox="0 0 500 500">
  <title>Quillmarsh</title>
  <defs>
    <linearGradient id="tile" x1="0" y1="14" x2="0" y2="486" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{rgb((250, 251, 253))}"/>
      <stop offset="1" stop-color="{rgb((222, 228, 235))}"/>
    </linearGradient>
    <linearGradient id="shackle" x1="0" y1="70" x2="0" y2="250" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{rgb((92, 104, 118))}"/>
      <stop offset="1" stop-color="{rgb((52, 62, 74))}"/>
    </linearGradient>
    <linearGradient id="body" x1="0" y1="237" x2="0" y2="448" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="{rgb((58, 69, 83))}"/>
      <stop offset="1" stop-color="{rgb((27, 33, 42))}"/>
    </linearGradient>
    <filter id="soft" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur stdDeviation="6"/>
    </filter>
  </defs>
  <rect x="14" y="20" width="472" height="472" rx="96" fill="{rgb((40, 50, 60))}" fill-opacity="0.24" filter="url(#soft)"/>
  <rect x="14" y="14" width="472" height="472" rx="96" fill="url(#tile)"/>
  <rect x="16" y="16" width="468" height="468" rx="94" fill="none" stroke="{rgb((168, 178, 190))}" stroke-width="4"/>
  <rect x="{cx - width / 2:g}" y="{body_top + 6:g}" width="{width:g}" height="{body_bottom - body_top:g}" rx="{width * 0.12:g}" fill="{rgb((20, 28, 36))}" fill-opacity="0.35" filter="url(#soft)"/>
  <path d="M{cx - radius:g},{body_top + 2:g} V{arc_y:g} A{radius:g},{radius:g} 0 0 1 {cx + radius:g},{arc_y:g} V{body_top + 2:g}" fill="none" stroke="url(#shackle)" stroke-width="{thickness:g}"/>
  <rect x="{cx - width / 2:g}" y="{body_top:g}" width="{width:g}" height="{body_bottom - body_top:g}" rx="{width * 0.12:g}" fill="url(#body)"/>
  <rect x="126" y="248" width="248" height="52" rx="24" fill="#ffffff" fill-opacity="0.063"/>
  <circle cx="{cx:g}" cy="{hole_y:g}" r="{width * 0.085:g}" fill="{rgb((236, 240, 245))}"/>
  <rect x="{cx - width * 0.04:g}" y="{hole_y:g}" width="{width * 0.08:g}" height="{width * 0.24:g}" rx="{width * 0.03:g}" fill="{rgb((236, 240, 245))}"/>
</svg>
"""
    with open(os.path.join(HERE, "hicolor", "quillmarsh.svg"), "w") as f:
        f.write(svg)


def draw_banner():
    width, height = 438, 192
    canvas = Canvas(width, height)
    canvas.paint(lambda x, y: -1.0, vertical_gradient((251, 252, 253), (226, 231, 237), 0, height))
    canvas.paint(rounded_box(0, height - 3, width, height, 0), (176, 186, 198))

    # A large grey padlock behind, a smaller black one in front, and a key of each colour.
    shackle, body, keyhole = padlock(80, 20, 104, 18)
    canvas.paint(shadow_of(body, 12), (30, 40, 50, 60), bbox=(10, 70, 160, 180))
    canvas.paint(shackle, (150, 158, 168), bbox=(10, 10, 160, 100))
    canvas.paint(body, vertical_gradient((184, 191, 200), (140, 149, 160), 84, 166), bbox=(10, 70, 160, 180))
    canvas.paint(keyhole, (246, 248, 250), bbox=(50, 90, 110, 160))

    shackle, body, keyhole = padlock(166, 62, 78, 13)
    canvas.paint(shadow_of(body, 10), (20, 28, 36, 80), bbox=(110, 100, 230, 185))
    canvas.paint(shackle, (40, 46, 54), bbox=(110, 50, 230, 120))
    canvas.paint(body, vertical_gradient((46, 52, 60), (12, 14, 18), 110, 171), bbox=(110, 100, 230, 185))
    canvas.paint(keyhole, (236, 240, 245), bbox=(140, 115, 195, 165))

    grey_key = key(22, 172, 96, 10, -4)
    canvas.paint(grey_key, (118, 126, 136), bbox=(0, 150, 140, 192))
    black_key = key(200, 30, 60, 9, 48)
    canvas.paint(black_key, (24, 28, 34), bbox=(180, 10, 250, 100))

    # A thin rule under the place where the program writes "VERSION".
    canvas.paint(rounded_box(252, 146, 420, 148, 1), (150, 160, 172))
    canvas.write_png("banner.png")


def eye_shapes(width, height, line):
    cx, cy = width / 2, height / 2
    half_chord, sagitta = width / 2 - 5, height / 2 - 12
    radius = (half_chord ** 2 + sagitta ** 2) / (2 * sagitta)
    offset = radius - sagitta
    lens = intersection(circle(cx, cy + offset, radius), circle(cx, cy - offset, radius))
    return [outline(lens, line / 2), outline(circle(cx, cy, 11.5), line / 2), circle(cx, cy, 5.5)]


def draw_eye(name, crossed):
    width, height, line = 72, 61, 4.5
    canvas = Canvas(width, height)
    for shape in eye_shapes(width, height, line):
        canvas.paint(shape, (0, 0, 0))
    if crossed:
        canvas.erase(segment(10, 55, 62, 6, line / 2 + 3.5))
        canvas.paint(segment(10, 55, 62, 6, line / 2), (0, 0, 0))
    canvas.write_png(name)


def draw_about_logo():
    width, height = 900, 168
    canvas = Canvas(width, height)
    canvas.paint(lambda x, y: -1.0, vertical_gradient((252, 253, 254), (224, 230, 237), 0, height))
    canvas.paint(rounded_box(0, height - 4, width, height, 0), (176, 186, 198))

    shackle, body, keyhole = padlock(78, 14, 92, 16)
    canvas.paint(shadow_of(body, 12), (30, 40, 50, 60), bbox=(10, 60, 150, 165))
    canvas.paint(shackle, (150, 158, 168), bbox=(10, 6, 150, 90))
    canvas.paint(body, vertical_gradient((184, 191, 200), (140, 149, 160), 71, 143), bbox=(10, 60, 150, 165))
    canvas.paint(keyhole, (246, 248, 250), bbox=(50, 80, 110, 140))

    shackle, body, keyhole = padlock(158, 50, 70, 12)
    canvas.paint(shadow_of(body, 10), (20, 28, 36, 80), bbox=(105, 85, 215, 165))
    canvas.paint(shackle, (40, 46, 54), bbox=(105, 40, 215, 100))
    canvas.paint(body, vertical_gradient((46, 52, 60), (12, 14, 18), 93, 148), bbox=(105, 85, 215, 165))
    canvas.paint(keyhole, (236, 240, 245), bbox=(130, 100, 190, 150))

    canvas.paint(key(214, 36, 70, 10, 30), (24, 28, 34), bbox=(195, 15, 300, 110))
    canvas.paint(rounded_box(300, 110, 870, 113, 1.5), (150, 160, 172))
    canvas.write_png("about_logo.png")


def draw_status(name, colour, marks):
    size = 48
    canvas = Canvas(size, size)
    canvas.paint(circle(24, 24, 22), colour)
    canvas.paint(outline(circle(24, 24, 22), 0.8), tuple(c * 0.7 for c in colour))
    for mark in marks:
        canvas.paint(mark, (255, 255, 255))
    canvas.write_png(name)


def draw_statuses():
    clock = [outline(circle(24, 24, 13), 2.2), segment(24, 24, 24, 15, 2.0), segment(24, 24, 31, 27, 2.0)]
    draw_status("status_checking.png", (222, 150, 20), clock)
    cross = [segment(15, 15, 33, 33, 3.4), segment(33, 15, 15, 33, 3.4)]
    draw_status("status_failed.png", (200, 30, 30), cross)
    arrow = [segment(24, 11, 24, 33, 3.2), segment(24, 36, 14, 26, 3.2), segment(24, 36, 34, 26, 3.2)]
    draw_status("status_newer.png", (30, 100, 210), arrow)
    tick = [segment(13, 25, 21, 33, 3.4), segment(21, 33, 36, 15, 3.4)]
    draw_status("status_current.png", (40, 150, 60), tick)


if __name__ == "__main__":
    draw_icon()
    draw_theme_icons()
    write_icon_svg()
    draw_banner()
    draw_eye("eye_open.png", crossed=False)
    draw_eye("eye_crossed.png", crossed=True)
    draw_about_logo()
    draw_statuses()

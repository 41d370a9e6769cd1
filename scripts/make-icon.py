#!/usr/bin/env python3
"""Draws the program's icon at every size Windows asks for, 32-bit with alpha.

A dark-blue round badge with a white pulse line across it: a watch kept on
something that should stay alive. The picture is drawn once, in a 32-unit
square, and rendered at each size with smooth edges, so that the taskbar and
the notification area (16 to 32 pixels from 100 to 200 %), Alt+Tab and
Explorer (up to 256) each get an image of their own rather than a stretched
copy.

  make-icon.py [OUT]          writes OUT (default res/quorvial.ico)
  make-icon.py --check FILE   exits 1 unless FILE holds exactly these images

Python 3's standard library only. The 256-pixel image is stored as PNG, as
Windows expects at that size; the others as bitmaps with their AND masks.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
# From this size on, the image is stored as PNG.
PNG_FROM = 256
DESIGN = 32.0
# Samples per pixel along each axis: smooth edges without blurring the line.
SAMPLES = 4

# The colours of the picture, as (red, green, blue): Windows' standard ones.
DARK_BLUE = (0, 0, 128)
GREY = (128, 128, 128)
LIME = (0, 255, 0)
BLUE = (0, 0, 255)
WHITE = (255, 255, 255)

# The pulse, in design units: flat, a sharp spike up and down, flat again.
PULSE = [(2, 17), (10, 17), (13, 9), (16, 24), (19, 13), (21, 17), (29, 17)]
PULSE_HALF_WIDTH = 1.3
CENTRE = 16.0
OUTER_RADIUS = 15.5
GREY_FROM = 14.0
LIME_FROM = 12.8


def pulse_distance(u, v):
    distance = float("inf")
    for (x1, y1), (x2, y2) in zip(PULSE, PULSE[1:]):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((u - x1) * dx + (v - y1) * dy) / float(dx * dx + dy * dy)))
        distance = min(distance, math.hypot(u - (x1 + t * dx), v - (y1 + t * dy)))
    return distance


def colour_at(u, v):
    """The picture's colour at a point of the design square, or None outside it."""
    r = math.hypot(u - CENTRE, v - CENTRE)
    if r > OUTER_RADIUS:
        return None
    if pulse_distance(u, v) <= PULSE_HALF_WIDTH:
        return WHITE
    if r > GREY_FROM:
        return GREY
    if r > LIME_FROM:
        return LIME
    return BLUE if v < CENTRE else DARK_BLUE


def one_colour(u, v, reach):
    """Whether every point within reach of (u, v) has the colour of (u, v):
    then sampling that pixel would only say so again."""
    r = math.hypot(u - CENTRE, v - CENTRE)
    edges = [OUTER_RADIUS, GREY_FROM, LIME_FROM]
    if any(abs(r - edge) <= reach for edge in edges):
        return False
    if r > OUTER_RADIUS:
        return True
    if abs(pulse_distance(u, v) - PULSE_HALF_WIDTH) <= reach:
        return False
    return r > LIME_FROM or abs(v - CENTRE) > reach


def render(size):
    """Rows from the top, each a list of (red, green, blue, alpha)."""
    scale = DESIGN / size
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            u, v = (x + 0.5) * scale, (y + 0.5) * scale
            if one_colour(u, v, scale * math.sqrt(0.5)):
                colour = colour_at(u, v)
                row.append((0, 0, 0, 0) if colour is None else colour + (255,))
                continue
            red = green = blue = covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    u = (x + (sx + 0.5) / SAMPLES) * scale
                    v = (y + (sy + 0.5) / SAMPLES) * scale
                    colour = colour_at(u, v)
                    if colour is None:
                        continue
                    red += colour[0]
                    green += colour[1]
                    blue += colour[2]
                    covered += 1
            if covered == 0:
                row.append((0, 0, 0, 0))
            else:
                # Colour from the covered samples only (not darkened by the
                # transparent ones); coverage goes into alpha.
                row.append((round(red / covered), round(green / covered), round(blue / covered),
                            round(255 * covered / (SAMPLES * SAMPLES))))
        rows.append(row)
    return rows


def bitmap_image(size, rows):
    """A 32-bit icon bitmap: header, colours bottom-up in BGRA, then the AND mask."""
    colours = bytearray()
    mask = bytearray()
    mask_row_bytes = ((size + 31) // 32) * 4
    for row in reversed(rows):
        for red, green, blue, alpha in row:
            colours += bytes((blue, green, red, alpha))
        bits = bytearray(mask_row_bytes)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colours) + len(mask),
                         0, 0, 0, 0)
    return header + bytes(colours) + bytes(mask)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_image(size, rows):
    raw = bytearray()
    for row in rows:
        raw.append(0)  # no filter
        for pixel in row:
            raw += bytes(pixel)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + png_chunk(b"IEND", b""))


def icon_file(images):
    """The .ico file: its directory, then the images in order of size."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = bytearray()
    for size, data in images:
        side = 0 if size >= 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return directory + bytes(entries) + b"".join(data for _, data in images)


def decoded_images(data):
    """Each image of an .ico file as (size, rows from the top in RGBA)."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    if kind != 1:
        raise ValueError("not an icon file")
    images = []
    for index in range(count):
        width, height, _, _, _, bits, length, offset = struct.unpack_from(
            "<BBBBHHII", data, 6 + 16 * index)
        size = width or 256
        if height != width or bits != 32:
            raise ValueError("image %d is not square and 32-bit" % index)
        image = data[offset:offset + length]
        images.append((size, decode_png(image) if image.startswith(b"\x89PNG") else
                       decode_bitmap(size, image)))
    return images


def decode_bitmap(size, image):
    header_size, width, height, _, bits = struct.unpack_from("<IiiHH", image, 0)
    if (width, height, bits) != (size, size * 2, 32):
        raise ValueError("a %d-pixel bitmap that is not 32-bit" % size)
    rows = []
    for y in range(size):
        start = header_size + (size - 1 - y) * size * 4
        rows.append([(image[i + 2], image[i + 1], image[i], image[i + 3])
                     for i in range(start, start + size * 4, 4)])
    return rows


def decode_png(image):
    position, compressed, size = 8, b"", 0
    while position < len(image):
        length, kind = struct.unpack_from(">I4s", image, position)
        body = image[position + 8:position + 8 + length]
        if kind == b"IHDR":
            size, height, depth, colour_type = struct.unpack_from(">IIBB", body, 0)
            if (height, depth, colour_type) != (size, 8, 6):
                raise ValueError("a PNG image that is not square 8-bit RGBA")
        elif kind == b"IDAT":
            compressed += body
        position += 12 + length
    raw = zlib.decompress(compressed)
    stride = 1 + size * 4
    rows = []
    for y in range(size):
        if raw[y * stride] != 0:
            raise ValueError("a PNG row with a filter that this script does not write")
        line = raw[y * stride + 1:(y + 1) * stride]
        rows.append([tuple(line[i:i + 4]) for i in range(0, len(line), 4)])
    return rows


def main():
    rendered = [(size, render(size)) for size in SIZES]
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        found = decoded_images(Path(sys.argv[2]).read_bytes())
        if found != rendered:
            print("%s is not the icon that scripts/make-icon.py draws: run it again" % sys.argv[2],
                  file=sys.stderr)
            return 1
        return 0
    out = Path(sys.argv[1] if len(sys.argv) > 1 else
               Path(__file__).resolve().parent.parent / "res" / "quorvial.ico")
    images = [(size, png_image(size, rows) if size >= PNG_FROM else bitmap_image(size, rows))
              for size, rows in rendered]
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_bytes(icon_file(images))
    return 0


if __name__ == "__main__":
    sys.exit(main())

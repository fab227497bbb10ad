#!/usr/bin/env python3
"""Writes the PNG renditions of the program's icon that Linux desktops look up in
their icon theme (hicolor/48x48/apps/brivane-8.png, and the smaller sizes menus and
panels ask for: packaging/linux/brivane-8-16.png and so on).

Reads the largest image of src/icons/brivane.ico (a 32-bit BMP image, as
make_art.py writes it, or an embedded PNG) and writes it out with no date or
other ancillary chunk, so rerunning it changes nothing unless the icon did.
    tools/art/ico-to-png.py [ICO] [PNG]
The smaller sizes are averaged down from the largest image, each pixel the mean of
the source area it covers, and written beside PNG.
"""

import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
ICO = os.path.join(ROOT, "src", "icons", "brivane.ico")
PNG = os.path.join(ROOT, "packaging", "linux", "brivane-8.png")
# The hicolor sizes below 48 that desktops look for before scaling one themselves.
SMALL_SIZES = (16, 22, 24, 32)


def largest_image(data):
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    if reserved != 0 or kind != 1 or count == 0:
        sys.exit("not an icon file")
    best = None
    for i in range(count):
        w, h, _, _, _, bpp, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        w, h = w or 256, h or 256
        if best is None or w * h > best[0] * best[1]:
            best = (w, h, data[offset:offset + size])
    return best


def bmp_rows(width, height, dib):
    header, w, h2, planes, bpp, compression = struct.unpack_from("<IiiHHI", dib, 0)
    if bpp != 32 or compression != 0 or w != width or h2 != 2 * height:
        sys.exit(f"unsupported icon image: {bpp} bits, compression {compression}")
    pixels = dib[header:header + width * height * 4]
    rows = []
    for y in range(height - 1, -1, -1):  # stored bottom-up
        row = bytearray()
        for x in range(width):
            b, g, r, a = pixels[(y * width + x) * 4:(y * width + x) * 4 + 4]
            row += bytes([r, g, b, a])
        rows.append(bytes(row))
    return rows


def png_rows(data):
    """RGBA rows of a PNG as png() writes it: 8-bit RGBA, filter 0 on every row."""
    width, height = struct.unpack_from(">II", data, 16)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 1 + width * 4
    if any(raw[y * stride] != 0 for y in range(height)):
        sys.exit("unsupported PNG filter in the icon")
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


def shrink(width, height, rows, size):
    """The image averaged down to size x size: each pixel is the mean of the source
    area it covers, weighted by how much of each source pixel falls inside it."""
    def spans(src, dst):
        out = []
        for i in range(dst):
            lo, hi = i * src / dst, (i + 1) * src / dst
            out.append([(j, min(hi, j + 1) - max(lo, j))
                        for j in range(int(lo), min(src, int(-(-hi // 1))))
                        if min(hi, j + 1) > max(lo, j)])
        return out
    xs, ys = spans(width, size), spans(height, size)
    result = []
    for ywts in ys:
        row = bytearray()
        for xwts in xs:
            acc, total = [0.0] * 4, 0.0
            for y, wy in ywts:
                for x, wx in xwts:
                    w = wx * wy
                    total += w
                    for c in range(4):
                        acc[c] += rows[y][x * 4 + c] * w
            row += bytes(min(255, int(a / total + 0.5)) for a in acc)
        result.append(bytes(row))
    return result


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def png(width, height, rows):
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else ICO
    dst = sys.argv[2] if len(sys.argv) > 2 else PNG
    with open(src, "rb") as f:
        width, height, image = largest_image(f.read())
    if image.startswith(b"\x89PNG"):
        out = image
    else:
        out = png(width, height, bmp_rows(width, height, image))
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    with open(dst, "wb") as f:
        f.write(out)
    print(f"{dst}: {width}x{height}")
    width, height, rows = png_rows(out)
    base, ext = os.path.splitext(dst)
    for size in SMALL_SIZES:
        small = f"{base}-{size}{ext}"
        with open(small, "wb") as f:
            f.write(png(size, size, shrink(width, height, rows, size)))
        print(f"{small}: {size}x{size}")


if __name__ == "__main__":
    main()

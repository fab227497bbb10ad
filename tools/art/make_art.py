#!/usr/bin/env python3
"""Draws Brivane-8's pictures (icon, federation logos, monogram, portrait).

ImageMagick only rasterises: it hands back bare RGB bytes, which carry no
date, no comment and no colour profile. The GIF and ICO files are then
written here byte by byte, so the output is the same on every run and the
headers (GIF87a, colour-table size, 32-bit icon) are exactly what the
program's resource files expect.
"""

import os
import subprocess
import sys
import zlib

CONVERT = "/usr/bin/convert"
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
# Only fonts of fonts-dejavu-core: the -extra package is not on every machine.
SANS = os.path.join(FONT_DIR, "DejaVuSans.ttf")
SANS_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
SERIF_BOLD = os.path.join(FONT_DIR, "DejaVuSerif-Bold.ttf")

# Federation green, used by both logos and the icon so they read as one family.
GREEN = "#1d7a3c"
GREEN_DARK = "#0f4d24"
GREEN_LIGHT = "#3fa25c"
CREAM = "#f6ecc8"


# --------------------------------------------------------------------------
# Rasterising through ImageMagick
# --------------------------------------------------------------------------

def render(width, height, args, colors=None):
    """Runs convert on a blank canvas and returns a list of (r, g, b)."""
    cmd = [CONVERT, "-size", f"{width}x{height}"] + args
    if colors is not None:
        # No dithering: scattered dots would make small lettering noisy.
        cmd += ["-dither", "None", "-colors", str(colors)]
    cmd += ["-alpha", "off", "-depth", "8", "rgb:-"]
    env = dict(os.environ)
    # One thread keeps quantisation from depending on scheduling.
    env["MAGICK_THREAD_LIMIT"] = "1"
    raw = subprocess.run(cmd, check=True, stdout=subprocess.PIPE, env=env).stdout
    if len(raw) != width * height * 3:
        sys.exit(f"convert returned {len(raw)} bytes for {width}x{height}")
    return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]


def emblem(x, y, size):
    """Draw commands for the federation emblem: a raised letter tile carrying
    a four-pointed star, drawn on a 100-unit grid and scaled into place."""
    s = size / 100.0
    return [
        "-draw", f"translate {x},{y} scale {s},{s} "
                 f"fill {GREEN_DARK} roundrectangle 5,7 100,100 16,16",
        "-draw", f"translate {x},{y} scale {s},{s} "
                 f"fill {GREEN} roundrectangle 0,0 94,92 16,16",
        "-draw", f"translate {x},{y} scale {s},{s} "
                 f"fill {GREEN_LIGHT} roundrectangle 7,7 87,85 11,11",
        "-draw", f"translate {x},{y} scale {s},{s} fill white "
                 "path 'M 47,10 Q 52,41 83,46 Q 52,51 47,82 "
                 "Q 42,51 11,46 Q 42,41 47,10 Z'",
        "-draw", f"translate {x},{y} scale {s},{s} fill {CREAM} "
                 "circle 74,19 74,25",
    ]


# --------------------------------------------------------------------------
# Palettes
# --------------------------------------------------------------------------

def indexed(pixels, table_size, pad=(0, 0, 0)):
    """Builds a colour table of exactly table_size entries (the unused tail is
    padding) and the per-pixel indices. Colours are sorted so the table does
    not depend on pixel order quirks."""
    colours = sorted(set(pixels))
    if len(colours) > table_size:
        sys.exit(f"{len(colours)} colours do not fit a table of {table_size}")
    table = colours + [pad] * (table_size - len(colours))
    where = {c: i for i, c in enumerate(colours)}
    return table, [where[p] for p in pixels]


# --------------------------------------------------------------------------
# GIF87a writer
# --------------------------------------------------------------------------

def lzw(indices, min_size):
    clear = 1 << min_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {}, min_size + 1, end + 1

    table, size, next_code = reset()
    emit(clear, size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            # The decoder adds its entry one code later, so widen only once
            # the entry just made no longer fits the current width.
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            # Table full: start afresh rather than freeze it, which keeps
            # compression decent on the wide banner.
            emit(clear, size)
            table, size, next_code = reset()
        prefix = k
    emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path, width, height, table, indices):
    n = len(table)
    bits = n.bit_length() - 1
    if 1 << bits != n or not 2 <= n <= 256:
        sys.exit(f"colour table of {n} entries is not a power of two")
    out = bytearray(b"GIF87a")
    out += width.to_bytes(2, "little") + height.to_bytes(2, "little")
    # Global table present, 8 bits of colour resolution, unsorted.
    out += bytes([0x80 | (7 << 4) | (bits - 1), 0, 0])
    for r, g, b in table:
        out += bytes([r, g, b])
    # One image covering the whole screen, no local table, not interlaced.
    out += b"\x2c" + bytes(4)
    out += width.to_bytes(2, "little") + height.to_bytes(2, "little") + b"\x00"
    min_size = max(2, bits)
    out.append(min_size)
    data = lzw(indices, min_size)
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out += b"\x00\x3b"
    with open(path, "wb") as f:
        f.write(out)


# --------------------------------------------------------------------------
# ICO writer
# --------------------------------------------------------------------------

def write_ico(path, width, height, pixels):
    """One 32-bit BMP image, alpha 255 everywhere: every icon reader takes
    this form, and an opaque icon never shows a stray background."""
    dib = bytearray()
    # BITMAPINFOHEADER; the height counts the colour rows and the mask rows.
    dib += (40).to_bytes(4, "little")
    dib += width.to_bytes(4, "little") + (2 * height).to_bytes(4, "little")
    dib += (1).to_bytes(2, "little") + (32).to_bytes(2, "little")
    dib += bytes(4)                                   # BI_RGB
    image_size = width * height * 4
    mask_stride = ((width + 31) // 32) * 4
    dib += (image_size + mask_stride * height).to_bytes(4, "little")
    dib += bytes(16)                                  # resolution, palette
    for row in range(height - 1, -1, -1):             # bottom-up
        for col in range(width):
            r, g, b = pixels[row * width + col]
            dib += bytes([b, g, r, 255])
    dib += bytes(mask_stride * height)                # AND mask: all opaque
    out = bytearray()
    out += (0).to_bytes(2, "little") + (1).to_bytes(2, "little")
    out += (1).to_bytes(2, "little")                  # one image
    out += bytes([width % 256, height % 256, 0, 0])
    out += (1).to_bytes(2, "little") + (32).to_bytes(2, "little")
    out += len(dib).to_bytes(4, "little") + (6 + 16).to_bytes(4, "little")
    out += dib
    with open(path, "wb") as f:
        f.write(out)


# --------------------------------------------------------------------------
# The pictures
# --------------------------------------------------------------------------

def icon_args(k):
    """The icon's drawing, on its 48-pixel grid, at k times that size. Boxes are
    given by their first and last pixel at 48 px and keep their edges when scaled."""
    def n(v):
        return f"{v:g}"

    def box(x0, y0, x1, y1):
        return (f"{n(x0 * k)},{n(y0 * k)} "
                f"{n((x1 + 1) * k - 1)},{n((y1 + 1) * k - 1)}")

    def at(x, y):
        return f"+{n(x * k)}+{n(y * k)}"

    r = n(3 * k)
    return [
        f"xc:{GREEN_DARK}",
        "-draw", f"fill {GREEN} rectangle {box(1, 1, 46, 46)}",
        # Tiles: a darker lip under each face reads as thickness at 48 px.
        "-draw", f"fill #b89f62 roundrectangle {box(4, 14, 23, 34)} {r},{r}",
        "-draw", f"fill {CREAM} roundrectangle {box(4, 13, 22, 32)} {r},{r}",
        "-draw", f"fill #b89f62 roundrectangle {box(25, 14, 44, 34)} {r},{r}",
        "-draw", f"fill {CREAM} roundrectangle {box(25, 13, 43, 32)} {r},{r}",
        "-font", SANS_BOLD, "-fill", "#2a2a2a", "-pointsize", n(15 * k),
        "-gravity", "NorthWest",
        "-annotate", at(7, 14), "B",
        "-annotate", at(29, 14), "8",
        "-font", SANS_BOLD, "-fill", "white", "-pointsize", n(8 * k),
        "-gravity", "North", "-annotate", at(0, 2), "BRIVANE",
        "-fill", CREAM, "-pointsize", n(8 * k),
        "-gravity", "South", "-annotate", at(0, 2), "8.00",
    ]


def icon():
    w = h = 48
    pixels = render(w, h, icon_args(1))
    write_ico(os.path.join(SRC, "icons", "brivane.ico"), w, h, pixels)


# The sizes the desktop's icon theme asks for above 48 px (software centres show
# 64 and 128; large icon views 256). Drawn again at each size rather than scaled up
# from the 48-pixel icon, so that edges and letters stay sharp.
LARGE_ICON_SIZES = (64, 128, 256)


def png_chunk(kind, body):
    return (len(body).to_bytes(4, "big") + kind + body
            + (zlib.crc32(kind + body) & 0xFFFFFFFF).to_bytes(4, "big"))


def write_png(path, width, height, pixels):
    """8-bit RGB, no date or other ancillary chunk: the same bytes on every run."""
    rows = bytearray()
    for row in range(height):
        rows.append(0)                                # filter: none
        for r, g, b in pixels[row * width:(row + 1) * width]:
            rows += bytes([r, g, b])
    out = (b"\x89PNG\r\n\x1a\n"
           + png_chunk(b"IHDR", width.to_bytes(4, "big") + height.to_bytes(4, "big")
                       + bytes([8, 2, 0, 0, 0]))
           + png_chunk(b"IDAT", zlib.compress(bytes(rows), 9))
           + png_chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(out)


def large_icons():
    for size in LARGE_ICON_SIZES:
        pixels = render(size, size, icon_args(size / 48))
        write_png(os.path.join(LINUX, f"brivane-8-{size}.png"), size, size, pixels)


def icon_svg():
    """The same drawing as a scalable icon, in the 48-pixel grid. The letters are
    text in DejaVu Sans Bold, as in the pictures; a desktop without that font draws
    them in its own bold sans-serif. Baselines: the top of the text box plus the
    font's ascent (0.928 of the size), or its bottom less the descent (0.236)."""
    def tile(x0, y0, x1, y1, fill):
        return (f'  <rect x="{x0}" y="{y0}" width="{x1 - x0 + 1}" height="{y1 - y0 + 1}" '
                f'rx="3" fill="{fill}"/>\n')

    font = ('font-family="DejaVu Sans, Verdana, sans-serif" font-weight="bold"')
    svg = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<svg xmlns="http://www.w3.org/2000/svg" width="48" height="48" '
           'viewBox="0 0 48 48">\n'
           '  <title>Brivane-8</title>\n'
           f'  <rect width="48" height="48" fill="{GREEN_DARK}"/>\n'
           f'  <rect x="1" y="1" width="46" height="46" fill="{GREEN}"/>\n'
           + tile(4, 14, 23, 34, "#b89f62") + tile(4, 13, 22, 32, CREAM)
           + tile(25, 14, 44, 34, "#b89f62") + tile(25, 13, 43, 32, CREAM)
           + f'  <g {font} font-size="15" fill="#2a2a2a">\n'
           '    <text x="7" y="27.92">B</text>\n'
           '    <text x="29" y="27.92">8</text>\n'
           '  </g>\n'
           f'  <g {font} font-size="8" text-anchor="middle">\n'
           '    <text x="24" y="9.42" fill="white">BRIVANE</text>\n'
           f'    <text x="24" y="44.11" fill="{CREAM}">8.00</text>\n'
           '  </g>\n'
           '</svg>\n')
    with open(os.path.join(LINUX, "brivane-8.svg"), "w", encoding="utf-8") as f:
        f.write(svg)


def nolu_banner():
    w, h = 640, 190
    args = ["xc:white"] + emblem(79, 10, 118) + [
        "-font", SANS_BOLD, "-fill", GREEN, "-pointsize", "112",
        "-gravity", "NorthWest", "-annotate", "+225+6", "NOLU",
        "-font", SANS, "-fill", GREEN_DARK, "-pointsize", "34",
        "-gravity", "South", "-annotate", "+0+10",
        "Nouvelle Ligue Unie des Lettres",
        "-draw", f"fill {GREEN_LIGHT} rectangle 53,136 588,137",
    ]
    table, idx = indexed(render(w, h, args, colors=256), 256)
    write_gif(os.path.join(SRC, "images", "nolu.gif"), w, h, table, idx)


def nolu_small():
    w, h = 100, 41
    args = ["xc:rgb(250,250,250)"] + emblem(3, 3, 35) + [
        "-font", SANS_BOLD, "-fill", GREEN, "-pointsize", "19",
        "-gravity", "West", "-annotate", "+40+0", "NOLU",
    ]
    table, idx = indexed(render(w, h, args, colors=128), 128)
    write_gif(os.path.join(SRC, "images", "nolu_logo_seul_rvb.gif"),
              w, h, table, idx)


def monogram():
    w = h = 96
    ground, green, silver = (104, 104, 104), (0, 255, 0), (192, 192, 192)
    # Slightly uneven points so the strokes look drawn by hand, not set.
    letter_w = "10,17 15,44 20,77 26,58 32,38 37,58 43,76 49,47 55,16"
    stem_p = "60,79 61,52 63,17"
    bowl_p = "63,18 73,15 83,19 88,29 85,40 76,46 66,48 61,47"
    args = [
        "xc:rgb(104,104,104)", "+antialias",
        "-fill", "none", "-stroke", "rgb(0,255,0)", "-strokewidth", "6",
        "-draw", f"stroke-linecap round stroke-linejoin round polyline {letter_w}",
        "-stroke", "rgb(192,192,192)", "-strokewidth", "6",
        "-draw", f"stroke-linecap round stroke-linejoin round polyline {stem_p}",
        "-draw", f"stroke-linecap round stroke-linejoin round polyline {bowl_p}",
        # A thin flourish under both letters ties them into one mark.
        "-stroke", "rgb(192,192,192)", "-strokewidth", "2",
        "-draw", "stroke-linecap round polyline 8,86 30,84 52,85 74,83 88,84",
    ]
    pixels = render(w, h, args)
    allowed = {ground, green, silver}
    stray = set(pixels) - allowed
    if stray:
        sys.exit(f"monogram has unexpected colours: {sorted(stray)[:5]}")
    # The label showing the monogram is shorter than the picture and crops
    # rows; keep the edges empty so no stroke is cut.
    for row in (0, 1, 2, h - 3, h - 2, h - 1):
        if any(p != ground for p in pixels[row * w:(row + 1) * w]):
            sys.exit(f"monogram row {row} is not plain ground")
    # Fixed order, fourth entry unused: the table must hold four.
    table = [ground, green, silver, (0, 0, 0)]
    where = {c: i for i, c in enumerate(table[:3])}
    write_gif(os.path.join(SRC, "images", "wup_logo_96x96.gif"), w, h, table,
              [where[p] for p in pixels])


def portrait():
    w, h = 58, 61
    skin, skin_shade = "#e9b88f", "#c98f66"
    hair = "#5a3621"
    args = [
        "gradient:#cfe0e6-#5f8796",
        # Soft halo behind the head lifts it off the ground.
        "-fill", "#ffffff30", "-draw", "circle 29,27 29,4",
        # Shoulders and collar.
        "-fill", "#7a2b2b", "-draw", "ellipse 29,66 28,17 0,360",
        "-fill", "#5e1f1f", "-draw", "ellipse 29,66 28,17 180,215",
        "-fill", "white", "-draw", "polygon 22,50 29,58 36,50 33,49 29,53 25,49",
        # Neck, then head; the jaw shade hints at light from the left.
        "-fill", skin_shade, "-draw", "rectangle 24,40 34,51",
        "-fill", skin, "-draw", "ellipse 29,28 13,16 0,360",
        "-fill", "#d9a47b", "-draw", "ellipse 35,31 6,11 0,360",
        "-fill", skin, "-draw", "ellipse 27,28 11,15 0,360",
        # Ears.
        "-fill", skin_shade, "-draw", "ellipse 16,29 2,4 0,360",
        "-draw", "ellipse 42,29 2,4 0,360",
        # Hair: a cap over the crown with a fringe swept to one side.
        "-fill", hair, "-draw", "ellipse 29,18 15,9 180,360",
        "-draw", "path 'M 14,20 Q 16,8 29,8 Q 43,8 44,21 Q 38,14 29,16 "
                 "Q 22,13 14,20 Z'",
        "-draw", "path 'M 15,22 Q 15,12 24,11 Q 19,15 17,27 Z'",
        "-draw", "path 'M 43,22 Q 43,13 36,11 Q 40,16 41,27 Z'",
        # Eyebrows, eyes with a catch-light, nose and smile.
        "-fill", "none", "-stroke", hair, "-strokewidth", "1.2",
        "-draw", "path 'M 20,22 Q 23,20 26,22'",
        "-draw", "path 'M 32,22 Q 35,20 38,22'",
        "-stroke", "none", "-fill", "#2b2b38",
        "-draw", "ellipse 23,26 1.8,2 0,360",
        "-draw", "ellipse 35,26 1.8,2 0,360",
        "-fill", "white",
        "-draw", "point 23,25", "-draw", "point 35,25",
        "-fill", "none", "-stroke", skin_shade, "-strokewidth", "1",
        "-draw", "path 'M 29,27 L 28,32 L 30,33'",
        "-stroke", "#9c3d3d", "-strokewidth", "1.4",
        "-draw", "path 'M 23,36 Q 29,41 35,36'",
        "-stroke", "none", "-fill", "#f0a0a040",
        "-draw", "circle 20,33 20,36", "-draw", "circle 38,33 38,36",
    ]
    table, idx = indexed(render(w, h, args, colors=256), 256)
    write_gif(os.path.join(SRC, "images", "arto.gif"), w, h, table, idx)


SRC = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "..", "..", "src"))
# The Linux desktop's renditions of the icon (the 48-pixel one and the smaller are
# tools/art/ico-to-png.py's, from the program's own icon).
LINUX = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                      "..", "..", "packaging", "linux"))


def main():
    for sub in ("icons", "images"):
        os.makedirs(os.path.join(SRC, sub), exist_ok=True)
    icon()
    large_icons()
    icon_svg()
    nolu_banner()
    nolu_small()
    monogram()
    portrait()


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks the generated pictures byte by byte.

The about box and the main window load these through Qt's plugins, which
are fussy in different ways from ImageMagick; checking the raw structure
here catches a drawing change that would quietly alter a header.
"""

import os
import subprocess
import sys

CONVERT = "/usr/bin/convert"
SRC = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                    "..", "..", "src"))


class Bad(Exception):
    pass


def need(cond, msg):
    if not cond:
        raise Bad(msg)


def u16(b, i):
    return b[i] | (b[i + 1] << 8)


def u32(b, i):
    return int.from_bytes(b[i:i + 4], "little")


def sub_blocks(data, pos):
    """Joins GIF data sub-blocks; returns (payload, position after them)."""
    out = bytearray()
    while True:
        need(pos < len(data), "truncated sub-blocks")
        n = data[pos]
        pos += 1
        if n == 0:
            return bytes(out), pos
        out += data[pos:pos + n]
        pos += n


def lzw_decode(data, min_size, count):
    """Plain GIF LZW decoder, written separately from the encoder so that
    a shared misunderstanding of the code-width rule cannot pass unseen."""
    clear = 1 << min_size
    end = clear + 1
    bitpos = 0
    total_bits = len(data) * 8
    out = []
    size = min_size + 1
    dictionary = None
    prev = None
    while True:
        need(bitpos + size <= total_bits, "LZW data ends without end code")
        code = 0
        for k in range(size):
            if data[(bitpos + k) >> 3] & (1 << ((bitpos + k) & 7)):
                code |= 1 << k
        bitpos += size
        if code == clear:
            dictionary = [[i] for i in range(clear)] + [None, None]
            size = min_size + 1
            prev = None
            continue
        if code == end:
            break
        need(dictionary is not None, "LZW data does not start with clear")
        if prev is None:
            need(code < clear, "first code after clear is not a literal")
            entry = dictionary[code]
        elif code < len(dictionary):
            entry = dictionary[code]
            if len(dictionary) < 4096:
                dictionary.append(prev + entry[:1])
        else:
            need(code == len(dictionary), f"LZW code {code} out of range")
            entry = prev + prev[:1]
            dictionary.append(entry)
        out.extend(entry)
        prev = entry
        if len(dictionary) == (1 << size) and size < 12:
            size += 1
    need(len(out) == count, f"decoded {len(out)} pixels, expected {count}")
    return out


def check_gif(name, width, height, table_size, colours=None):
    path = os.path.join(SRC, "images", name)
    data = open(path, "rb").read()
    need(data[:6] == b"GIF87a", f"header is {data[:6]!r}, not GIF87a")
    need((u16(data, 6), u16(data, 8)) == (width, height),
         f"screen is {u16(data, 6)}x{u16(data, 8)}")
    flags = data[10]
    need(flags & 0x80, "no global colour table")
    gct = 2 << (flags & 7)
    need(gct == table_size, f"global colour table has {gct} entries")
    table = [tuple(data[13 + 3 * i:16 + 3 * i]) for i in range(gct)]
    pos = 13 + 3 * gct
    images = 0
    pixels = None
    while True:
        need(pos < len(data), "no trailer")
        tag = data[pos]
        if tag == 0x3B:
            need(pos == len(data) - 1, "bytes after the trailer")
            break
        if tag == 0x21:
            label = data[pos + 1]
            if label == 0xF9:
                need(not data[pos + 3] & 1, "transparent colour declared")
            # GIF87a has no extension blocks at all; readers may trip on them.
            raise Bad(f"extension block 0x{label:02X} in a GIF87a file")
        need(tag == 0x2C, f"unknown block 0x{tag:02X} at {pos}")
        images += 1
        left, top = u16(data, pos + 1), u16(data, pos + 3)
        w, h = u16(data, pos + 5), u16(data, pos + 7)
        need((left, top, w, h) == (0, 0, width, height),
             f"image is {w}x{h}+{left}+{top}, not the full canvas")
        packed = data[pos + 9]
        need(not packed & 0x80, "image has a local colour table")
        need(not packed & 0x40, "image is interlaced")
        min_size = data[pos + 10]
        payload, pos = sub_blocks(data, pos + 11)
        pixels = lzw_decode(payload, min_size, w * h)
        need(max(pixels) < gct, "pixel index beyond the colour table")
    need(images == 1, f"{images} images instead of one")
    used = {table[i] for i in pixels}
    notes = f"{width}x{height}, table {gct}, {len(used)} colours used"
    if colours is not None:
        need(used == set(colours), f"own decoder sees colours {sorted(used)}")
        seen = imagemagick_colours(path)
        need(seen == set(colours), f"convert sees colours {sorted(seen)}")
        # The label cuts rows top and bottom: those must be plain ground.
        ground = colours[0]
        for row in (0, 1, 2, height - 3, height - 2, height - 1):
            line = pixels[row * width:(row + 1) * width]
            need(all(table[i] == ground for i in line),
                 f"row {row} is not plain ground")
        notes += ", exactly the three monogram colours, edge rows clear"
    return notes


def imagemagick_colours(path):
    txt = subprocess.run([CONVERT, path, "-depth", "8", "txt:-"], check=True,
                         stdout=subprocess.PIPE, text=True).stdout
    seen = set()
    for line in txt.splitlines()[1:]:
        # "x,y: (r,g,b)  #RRGGBB  srgb(...)"
        rgb = line.split("(", 1)[1].split(")", 1)[0]
        seen.add(tuple(int(float(v)) for v in rgb.split(",")[:3]))
    return seen


def check_ico():
    path = os.path.join(SRC, "icons", "brivane.ico")
    data = open(path, "rb").read()
    need(u16(data, 0) == 0 and u16(data, 2) == 1, "not an icon file")
    need(u16(data, 4) == 1, f"{u16(data, 4)} images instead of one")
    w, h = data[6] or 256, data[7] or 256
    need((w, h) == (48, 48), f"directory says {w}x{h}")
    need(u16(data, 12) == 32, f"directory says {u16(data, 12)} bpp")
    size, offset = u32(data, 14), u32(data, 18)
    need(offset + size == len(data), "image does not end the file")
    dib = data[offset:offset + size]
    need(dib[:8] != b"\x89PNG\r\n\x1a\n", "PNG-compressed image")
    need(u32(dib, 0) == 40, "unexpected bitmap header")
    need((u32(dib, 4), u32(dib, 8)) == (48, 96), "bitmap is not 48x48")
    need(u16(dib, 14) == 32, f"bitmap is {u16(dib, 14)} bpp")
    need(u32(dib, 16) == 0, "bitmap is compressed")
    body = dib[40:40 + 48 * 48 * 4]
    need(len(body) == 48 * 48 * 4, "bitmap is short")
    alphas = set(body[3::4])
    need(alphas == {255}, f"alpha values {sorted(alphas)[:5]}")
    # Cross-check with an independent reader.
    low = subprocess.run([CONVERT, path, "-alpha", "extract", "-format",
                          "%[fx:minima]", "info:"], check=True,
                         stdout=subprocess.PIPE, text=True).stdout.strip()
    need(float(low) == 1.0, f"convert sees minimum alpha {low}")
    return "48x48, one image, 32 bpp, alpha 255 everywhere"


def main():
    checks = [
        ("icons/brivane.ico", check_ico),
        ("images/nolu.gif", lambda: check_gif("nolu.gif", 640, 190, 256)),
        ("images/nolu_logo_seul_rvb.gif",
         lambda: check_gif("nolu_logo_seul_rvb.gif", 100, 41, 128)),
        ("images/wup_logo_96x96.gif",
         lambda: check_gif("wup_logo_96x96.gif", 96, 96, 4,
                           [(104, 104, 104), (0, 255, 0), (192, 192, 192)])),
        ("images/arto.gif", lambda: check_gif("arto.gif", 58, 61, 256)),
    ]
    passed = failed = 0
    for name, check in checks:
        try:
            print(f"ok   {name}: {check()}")
            passed += 1
        except (Bad, OSError, subprocess.CalledProcessError) as e:
            print(f"FAIL {name}: {e}")
            failed += 1
    print(f"check-art: {passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

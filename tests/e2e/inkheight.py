#!/usr/bin/env python3
"""Height and width in pixels of the text drawn in a field of a screenshot.

Usage: inkheight.py SHOT.png X Y
(X, Y) is a point of the field's background, beside its text. The field is the
rectangle of that colour around the point: its height is the run of that colour up and
down through the point, its width the run across along its top row; its text is every pixel inside it, away from its edges, that is
less than half as bright as the background, the text cursor left out. Prints "HEIGHT WIDTH", or nothing
when there is no text.
"""
import subprocess
import sys


def read_ppm(path):
    data = subprocess.run(['/usr/bin/convert', path, '-depth', '8', 'ppm:-'],
                          check=True, stdout=subprocess.PIPE).stdout
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos:pos + width * height * 3]


def main():
    path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    width, height, pixels = read_ppm(path)

    def at(px, py):
        i = (py * width + px) * 3
        return pixels[i], pixels[i + 1], pixels[i + 2]

    background = at(x, y)

    def run(px, py, dx, dy):
        while 0 <= px + dx < width and 0 <= py + dy < height and at(px + dx, py + dy) == background:
            px, py = px + dx, py + dy
        return px, py

    top, bottom = run(x, y, 0, -1)[1], run(x, y, 0, 1)[1]
    # Across, along the field's first inner row, which no text reaches.
    left, right = run(x, top, -1, 0)[0], run(x, top, 1, 0)[0]

    def lum(c):
        return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]

    limit = lum(background) / 2
    inset = 2
    ink = {}
    for px in range(left + inset, right - inset + 1):
        rows = [py for py in range(top + inset, bottom - inset + 1) if lum(at(px, py)) < limit]
        if rows:
            ink[px] = rows
    # The text cursor is a line one pixel wide; no letter's stroke is.
    ink = {px: rows for px, rows in ink.items() if px - 1 in ink or px + 1 in ink}
    if ink:
        rows = [py for r in ink.values() for py in r]
        print(max(rows) - min(rows) + 1, max(ink) - min(ink) + 1)

if __name__ == '__main__':
    main()

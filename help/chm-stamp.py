#!/usr/bin/env python3
"""Writes a fixed compile time into a help file made by chmcmd, so that the same
sources give the same bytes.

chmcmd stores the time of day of the compilation, in milliseconds, in two places of
the file: the ITSF header (big-endian, offset 0x10) and record 10 of the #SYSTEM
stream, which lies in the uncompressed section. (The binary index would add a third
copy inside the compressed section; brivane.hhp leaves it out, and the readers use the
index file brivane.hhk instead.) Both become the time of day of SOURCE_DATE_EPOCH;
without it the file is left as it is.
    chm-stamp.py FILE.chm
"""

import os
import struct
import sys


def encint(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, pos


def section0_entry(data, wanted):
    """Offset and length in the file of an entry of the uncompressed section."""
    directory = struct.unpack_from("<Q", data, 0x48)[0]
    content = struct.unpack_from("<Q", data, 0x58)[0]
    if data[directory:directory + 4] != b"ITSP":
        sys.exit("chm-stamp: no ITSP directory")
    header_len, _, chunk_size = struct.unpack_from("<III", data, directory + 8)
    chunks = struct.unpack_from("<I", data, directory + 0x2C)[0]
    for i in range(chunks):
        chunk = directory + header_len + i * chunk_size
        if data[chunk:chunk + 4] != b"PMGL":
            continue
        end = chunk + chunk_size - struct.unpack_from("<I", data, chunk + 4)[0]
        pos = chunk + 20
        while pos < end:
            size, pos = encint(data, pos)
            name = bytes(data[pos:pos + size])
            pos += size
            section, pos = encint(data, pos)
            offset, pos = encint(data, pos)
            length, pos = encint(data, pos)
            if name == wanted and section == 0:
                return content + offset, length
    sys.exit(f"chm-stamp: no {wanted.decode()} in section 0")


def main():
    path = sys.argv[1]
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        return
    stamp = (int(epoch) % 86400) * 1000
    with open(path, "rb") as f:
        data = bytearray(f.read())
    if data[:4] != b"ITSF" or struct.unpack_from("<I", data, 4)[0] != 3:
        sys.exit("chm-stamp: not a version 3 CHM file")
    struct.pack_into(">I", data, 0x10, stamp)

    start, length = section0_entry(data, b"/#SYSTEM")
    pos, end = start + 4, start + length  # after the stream's version
    while pos + 4 <= end:
        code, size = struct.unpack_from("<HH", data, pos)
        if code == 10 and size == 4:
            struct.pack_into("<I", data, pos + 4, stamp)
        pos += 4 + size

    with open(path, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()

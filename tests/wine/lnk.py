#!/usr/bin/env python3
"""Prints the target and the working folder of a Windows shortcut (.lnk), one per
line, from the Shell Link binary format. Usage: lnk.py FILE.lnk"""
import struct
import sys

data = open(sys.argv[1], 'rb').read()
if len(data) < 0x4C or struct.unpack_from('<I', data, 0)[0] != 0x4C:
    sys.exit('not a shortcut')
flags = struct.unpack_from('<I', data, 0x14)[0]
HAS_IDLIST, HAS_LINKINFO, HAS_NAME, HAS_RELPATH, HAS_WORKDIR, HAS_ARGS, HAS_ICON, UNICODE = (
    1 << i for i in range(8))
pos = 0x4C
if flags & HAS_IDLIST:
    pos += 2 + struct.unpack_from('<H', data, pos)[0]
target = ''
if flags & HAS_LINKINFO:
    size, header_size, info_flags, _, base_offset = struct.unpack_from('<5I', data, pos)
    if header_size >= 0x24:
        off = pos + struct.unpack_from('<I', data, pos + 0x1C)[0]
        end = off
        while data[end:end + 2] != b'\0\0':
            end += 2
        target = data[off:end].decode('utf-16-le')
    elif info_flags & 1:
        off = pos + base_offset
        target = data[off:data.index(b'\0', off)].decode('cp1252')
    pos += size


def string():
    global pos
    count = struct.unpack_from('<H', data, pos)[0]
    pos += 2
    width = 2 if flags & UNICODE else 1
    raw = data[pos:pos + count * width]
    pos += count * width
    return raw.decode('utf-16-le' if width == 2 else 'cp1252')


strings = {}
for flag, name in ((HAS_NAME, 'name'), (HAS_RELPATH, 'relpath'), (HAS_WORKDIR, 'workdir'),
                   (HAS_ARGS, 'args'), (HAS_ICON, 'icon')):
    if flags & flag:
        strings[name] = string()
print(target or strings.get('relpath', ''))
print(strings.get('workdir', ''))

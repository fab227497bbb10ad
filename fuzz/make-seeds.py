#!/usr/bin/env python3
"""Writes the fuzzer's seed files into corpus/: small valid word lists, and one file for
each kind of damage the loader must refuse. Run again after changing it; the files are
committed so that CI replays them without Python."""
import base64
import os
import random
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def packed(text, level=9):
    return zlib.compress(text.encode("ascii"), level)


def b64(data, line=0, end="\n"):
    s = base64.b64encode(data).decode("ascii")
    if line:
        s = end.join(s[i:i + line] for i in range(0, len(s), line)) + end
    return s.encode("ascii")


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(8)
    words = ",".join("".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                             for _ in range(rng.randint(2, 9))) for _ in range(120))
    seeds = {
        "valid-two-words": b64(packed("AA,AB")),
        "valid-words-76-crlf": b64(packed("ZYTHUMS,ARGH,ABDOS,AA," + words), 76, "\r\n"),
        "valid-short-lines": b64(packed("MAISON,MAISONS,AA"), 5),
        "valid-empty-pieces": b64(packed("AA,,AB,")),
        "valid-empty-text": b64(packed("")),
        "valid-stored-block": b64(packed("AA,AB,ARGH", 0)),
        "valid-lower-and-spaces": b64(packed("aa, AB,CD\n")),
        "valid-noise-between": b"*".join(bytes([c]) for c in b64(packed("ARGH,AA"))),
        "valid-only-commas": b64(packed("," * 3000)),
    }
    good = packed("AA,AB,ARGH,ZZ")
    text = b64(good)
    seeds["bad-padding-cut"] = text.rstrip(b"=")
    seeds["bad-lone-final-char"] = text + b"Q"
    seeds["bad-padding-in-group"] = b"QQ=B" + text
    seeds["bad-padding-at-start"] = b"=" + text
    seeds["bad-checksum"] = b64(good[:-1] + bytes([good[-1] ^ 1]))
    seeds["bad-stream-cut"] = b64(good[:-5])
    seeds["bad-checksum-missing"] = b64(good[:-4])
    seeds["bad-header"] = b64(b"\x79" + good[1:])
    flg = (good[1] & 0xC0) | 0x20
    flg |= (31 - (good[0] * 256 + flg) % 31) % 31
    seeds["bad-preset-dictionary"] = b64(good[:1] + bytes([flg]) + good[2:])
    seeds["bad-raw-deflate"] = b64(good[2:])
    seeds["bad-data-after-stream"] = b64(good + b"XYZ")
    seeds["bad-empty"] = b""
    seeds["bad-line-breaks-only"] = b"\r\n\r\n"
    seeds["bad-plain-text"] = b"AA,AB,ARGH"
    seeds["bad-random"] = bytes(rng.randrange(256) for _ in range(512))
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

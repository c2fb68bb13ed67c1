#!/usr/bin/env python3
"""Writes the seeds of fuzz/icc_description_fuzz.cpp: small RGB profiles
whose description tag is of each kind the reader reads (a multi-localised
one of one and of two records, one of odd length, a version 2 one with and
without its ASCII part), as tests/support/icc_profiles.h makes them.
    fuzz/make_icc_seeds.py fuzz/icc_seeds
"""
import os
import struct
import sys


def be32(v):
    return struct.pack(">I", v)


def utf16be(text):
    return text.encode("utf-16-be")


def mluc(records):
    out = b"mluc" + be32(0) + be32(len(records)) + be32(12)
    at = 16 + 12 * len(records)
    for lang, text in records:
        out += lang + be32(len(text)) + be32(at)
        at += len(text)
    return out + b"".join(text for _, text in records)


def desc(ascii, unicode):
    units = utf16be(unicode)
    return (b"desc" + be32(0) + be32(len(ascii)) + ascii + be32(0) + be32(len(units) // 2) + units
            + bytes(2 + 1 + 67))


def text(ascii):
    return b"text" + be32(0) + ascii


def profile(description, version=0x04300000):
    head = bytearray(128)
    head[8:12] = be32(version)
    head[12:16] = b"mntr"
    head[16:20] = b"RGB "
    head[20:24] = b"XYZ "
    head[36:40] = b"acsp"
    head[68:80] = be32(0xF6D6) + be32(0x10000) + be32(0xD32D)

    def xyz(x, y, z):
        return b"XYZ " + be32(0) + be32(x) + be32(y) + be32(z)

    curve = b"curv" + be32(0) + be32(0)
    tags = [(b"desc", description), (b"wtpt", xyz(0xF6D6, 0x10000, 0xD32D)),
            (b"rXYZ", xyz(0x6FA2, 0x38F5, 0x390)), (b"gXYZ", xyz(0x6299, 0xB785, 0x18DA)),
            (b"bXYZ", xyz(0x24A0, 0xF84, 0xB6CF)), (b"rTRC", curve), (b"gTRC", curve), (b"bTRC", curve)]
    out = bytearray(head) + be32(len(tags)) + bytes(12 * len(tags))
    for i, (sig, data) in enumerate(tags):
        while len(out) % 4:
            out.append(0)
        out[132 + 12 * i:144 + 12 * i] = sig + be32(len(out)) + be32(len(data))
        out += data
    out[0:4] = be32(len(out))
    return bytes(out)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "mluc-one.icc": profile(mluc([(b"enUS", utf16be("A\U0001F600"))])),
        "mluc-two.icc": profile(mluc([(b"frFR", utf16be("Presse")), (b"enUS", utf16be("Press"))])),
        "mluc-odd.icc": profile(mluc([(b"enUS", utf16be("A\U0001F600") + b" ")])),
        "desc-ascii.icc": profile(desc(b"Nz\0", "Nz"), 0x02100000),
        "desc-unicode.icc": profile(desc(b"\0", "\u03a9mega"), 0x02100000),
        "text.icc": profile(text(b"Text type desc\0"), 0x02100000),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes structured seeds for the picture harness (fuzz/picture_fuzz.cpp):
TIFF heads of every type x every tag the walk reads (src/images/picture_end_p.h),
both byte orders, classic and BigTIFF, each with one value and with an array
just too long for its entry ending at the file's last byte.

    fuzz/make_tiff_heads.py corpus/tiff_heads
    build/fuzz/fuzz/pm_fuzz_picture -max_total_time=300 corpus/ fuzz/picture_seeds

The tests build the same heads from the walk's own type table
(FuzzReplay.EveryTiffTypeOfEveryTagTheWalkReadsIsReadAtItsSizeToTheLastByte).
"""
import os
import sys

# TIFF 6 and BigTIFF: BYTE 1 ... IFD8 18; 0, 14, 15 and past 18 are no type.
SIZES = [0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8]
TAGS = [256, 257, 273, 279, 324, 325, 513, 514, 330, 34665, 34853, 40965]
PARTNERS = {273: 279, 279: 273, 324: 325, 325: 324, 513: 514, 514: 513}


def number(v, n, little):
    return v.to_bytes(n, "little" if little else "big")


def head(little, big, typ, tag, count):
    word, entry_count = (8, 8) if big else (4, 2)
    size = max(SIZES[typ] if typ < len(SIZES) else 0, 1)
    fields = [(256, 3, 1, 1, False), (257, 3, 1, 1, False), (273, 4, 1, 0, False), (279, 4, 1, 1, False)]
    outside = count * size > word
    if tag in PARTNERS:
        fields.append((PARTNERS[tag], typ, count, 0, outside))
    fields.append((tag, typ, count, 0, outside))
    header = 16 if big else 8
    at = header + entry_count + len(fields) * (20 if big else 12) + word
    t = (b"II" if little else b"MM") + number(43 if big else 42, 2, little)
    if big:
        t += number(8, 2, little) + number(0, 2, little)
    t += number(header, word, little) + number(len(fields), entry_count, little)
    arrays = b""
    for f_tag, f_type, f_count, value, array in fields:
        t += number(f_tag, 2, little) + number(f_type, 2, little) + number(f_count, word, little)
        if array:
            t += number(at, word, little)
            arrays += b"".join(number(header, size, little) for _ in range(f_count))
            at += f_count * size
        else:
            own = max(SIZES[f_type] if f_type < len(SIZES) else 0, 1)
            t += number(value, min(word, f_count * own), little).ljust(word, b"\0")
    return t + number(0, word, little) + arrays


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tiff_heads"
    os.makedirs(folder, exist_ok=True)
    n = 0
    for little in (True, False):
        for big in (False, True):
            for typ in range(len(SIZES) + 2):
                size = max(SIZES[typ] if typ < len(SIZES) else 0, 1)
                for tag in TAGS:
                    # An 8-byte value is already past a classic entry's word at one.
                    for count in sorted({1, (8 if big else 4) // size + 1}):
                        name = "%s-%s-type%d-tag%d-x%d.tif" % (
                            "II" if little else "MM", "big" if big else "classic", typ, tag, count)
                        with open(os.path.join(folder, name), "wb") as f:
                            f.write(head(little, big, typ, tag, count))
                        n += 1
    print("%d heads in %s" % (n, folder))


if __name__ == "__main__":
    main()

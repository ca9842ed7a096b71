#!/usr/bin/env python3
"""Compares two dumps of durnix_screening_dump: every word but the numbers must be the same,
and the numbers are counted by how far apart they are (in units in the last place of a
double, and relatively).

    bench/screening_compare.py BEFORE AFTER [--limit RELATIVE]

Ends with status 1 when a word differs, the lines do not pair up, or two numbers differ
relatively by more than RELATIVE (default 1e-9).
"""

import argparse
import math
import struct
import sys


def ordered(x: float) -> int:
    """The double's bits as an integer that counts up with the value."""
    (bits,) = struct.unpack("<q", struct.pack("<d", x))
    return bits if bits >= 0 else -(bits & 0x7FFFFFFFFFFFFFFF)


def as_number(word: str):
    try:
        return float(word)
    except ValueError:
        return None


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--limit", type=float, default=1e-9)
    arguments = parser.parse_args()
    with open(arguments.before) as f:
        before = f.read().splitlines()
    with open(arguments.after) as f:
        after = f.read().splitlines()
    if len(before) != len(after):
        print(f"{len(before)} lines against {len(after)}")
        return 1
    numbers = differing = 0
    largest_ulps = 0
    largest_relative = 0.0
    worst = ""
    failed = False
    histogram = {}
    for line, (p, q) in enumerate(zip(before, after), 1):
        a, b = p.split(), q.split()
        if len(a) != len(b):
            print(f"line {line}: {len(a)} words against {len(b)}\n  {p}\n  {q}")
            failed = True
            continue
        for x, y in zip(a, b):
            u, v = as_number(x), as_number(y)
            if u is None or v is None or math.isnan(u) or math.isnan(v):
                if x != y:
                    print(f"line {line}: {x} against {y}")
                    failed = True
                continue
            numbers += 1
            if u == v:
                continue
            differing += 1
            ulps = abs(ordered(u) - ordered(v))
            relative = abs(u - v) / max(abs(u), abs(v))
            bucket = 10 ** math.ceil(math.log10(ulps)) if ulps > 1 else 1
            histogram[bucket] = histogram.get(bucket, 0) + 1
            if relative > largest_relative:
                largest_relative, worst = relative, f"line {line}: {x} against {y}"
            largest_ulps = max(largest_ulps, ulps)
            if relative > arguments.limit:
                failed = True
    print(f"{len(before)} lines, {numbers} numbers: {differing} differ")
    if differing:
        print(f"largest difference {largest_ulps} units in the last place, relative "
              f"{largest_relative:.3g} ({worst})")
        print("by units in the last place (up to): "
              + ", ".join(f"{k}: {histogram[k]}" for k in sorted(histogram)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

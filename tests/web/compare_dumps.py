#!/usr/bin/env python3
"""The analysis dump of the WebAssembly build (run by node) against the native one, byte for
byte. On a difference it names the cells and the fields that differ, and whether only the
sign of not-a-number values differs (which WebAssembly leaves open), and fails.

    compare_dumps.py NATIVE-DUMP NODE WASM-DUMP-JS CELLS OUT-FOLDER
"""
import collections
import subprocess
import sys
from pathlib import Path


def run(command, out):
    with open(out, "wb") as file:
        subprocess.run(command, stdout=file, check=True)
    return Path(out).read_bytes()


def main():
    native_dump, node, wasm_dump, cells, folder = sys.argv[1:6]
    folder = Path(folder)
    native = run([native_dump, cells], folder / "analysis_dump.native.txt")
    # Node 20's fetch cannot read the loader's file path: the loader reads the file itself.
    wasm = run([node, "--no-experimental-fetch", wasm_dump, cells], folder / "analysis_dump.wasm.txt")
    if native == wasm:
        print(f"native and WebAssembly dumps equal: {len(native)} bytes")
        return 0
    differences = collections.Counter()
    cells_seen = []
    nan_sign_only = True
    native_lines, wasm_lines = native.split(b"\n"), wasm.split(b"\n")
    if len(native_lines) != len(wasm_lines):
        print(f"the dumps differ in length: {len(native_lines)} and {len(wasm_lines)} lines")
        return 1
    label = b""
    for line_number, (x, y) in enumerate(zip(native_lines, wasm_lines), 1):
        if x.startswith(b"cell "):
            label = x.split()[1]
        if x == y:
            continue
        xs, ys = x.split(), y.split()
        if len(xs) != len(ys):
            print(f"line {line_number} ({label.decode()}): a different number of fields")
            return 1
        for k, (p, q) in enumerate(zip(xs, ys)):
            if p == q:
                continue
            differences[(xs[0].decode(), k)] += 1
            if not cells_seen or cells_seen[-1] != label:
                cells_seen.append(label)
            try:
                a, b = int(p, 16), int(q, 16)
                is_nan = lambda v: (v & 0x7F800000) == 0x7F800000 and (v & 0x7FFFFF) != 0
                if not (is_nan(a) and is_nan(b) and (a ^ b) == 0x80000000):
                    nan_sign_only = False
            except ValueError:
                nan_sign_only = False
    print("the native and WebAssembly dumps differ")
    print("cells:", " ".join(c.decode() for c in cells_seen))
    for (tag, k), count in sorted(differences.items()):
        print(f"  record '{tag}' field {k}: {count} values")
    if nan_sign_only:
        print("only the signs of not-a-number values differ")
    return 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Speed of the Python package against the core's own: analyse_many on many generated cells
(first result) on one thread and on every core, and the overhead of one durnix.analyse call.

    PYTHONPATH=build/release/python python3 bench/python_bench.py [--cells N] [--repeat K]

The core's time comes from durnix._durnix._core_seconds: the core's analyse() over the same
cells with the same settings on one thread, in the same process, nothing else. The runs are
interleaved and the fastest of each kind is taken, as the machine may be shared; the one-thread
figures run pinned to one core (the first of the process's allowed cores). Give the core
count and the load (uptime) with the figures.
"""

import argparse
import os
import time
import timeit

import numpy as np

import durnix
from durnix import _durnix


def generated_cells(count: int, seed: int = 18) -> np.ndarray:
    """Cells of every system, near their symmetry (noise of 0.02 A and 0.05 degrees), and a
    fifth of them triclinic at random."""
    rng = np.random.default_rng(seed)
    shapes = np.array([
        [8, 8, 8, 90, 90, 90], [7, 7, 7, 60, 60, 60], [6, 6, 9, 90, 90, 90],
        [6, 6, 9, 90, 90, 120], [5, 7, 9, 90, 90, 90], [5, 7, 9, 90, 104, 90],
        [11.432, 6.603, 10.259, 90, 111.88, 90], [4, 4.472, 4.583, 79.03, 64.13, 64.15]])
    cells = shapes[rng.integers(0, len(shapes), count)]
    scale = rng.uniform(0.7, 2.0, (count, 1))
    cells[:, :3] *= scale
    cells += rng.normal(0, 1, (count, 6)) * [0.02, 0.02, 0.02, 0.05, 0.05, 0.05]
    wild = rng.random(count) < 0.2
    cells[wild, :3] = rng.uniform(3, 30, (wild.sum(), 3))
    cells[wild, 3:] = rng.uniform(70, 110, (wild.sum(), 3))
    return cells


def fastest(runs):
    return min(runs)


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--cells", type=int, default=1_000_000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--threads", type=int, default=None,
                        help="threads of the every-core run (default: every allowed core)")
    arguments = parser.parse_args()
    allowed = sorted(os.sched_getaffinity(0))
    threads = arguments.threads or len(allowed)
    cells = generated_cells(arguments.cells)
    settings = (1.0, 0.1, "first", None, None)
    print(f"cores: nproc {os.cpu_count()}, allowed {len(allowed)}; load {os.getloadavg()}")
    print(f"cells: {len(cells)} generated, levels first, criterion 1, error 0.1")

    # One thread, pinned: the core against analyse_many.
    os.sched_setaffinity(0, {allowed[0]})
    core, many = [], []
    for _ in range(arguments.repeat):
        core.append(_durnix._core_seconds(cells, "P", 1, *settings))
        start = time.perf_counter()
        table = durnix.analyse_many(cells, threads=1)
        many.append(time.perf_counter() - start)
    assert len(table) == len(cells)
    errors = int(np.sum(table["error"] != None))  # noqa: E711 (an object array)
    print(f"one thread:  core {len(cells) / fastest(core):,.0f} cells/s, analyse_many "
          f"{len(cells) / fastest(many):,.0f} cells/s: {fastest(core) / fastest(many):.3f} x the "
          f"core (runs: core {[round(t, 3) for t in core]} s, analyse_many "
          f"{[round(t, 3) for t in many]} s; {errors} error rows)")
    import pandas  # noqa: F401 (imported before the clock starts)
    frame_start = time.perf_counter()
    frame = table.to_frame()
    frame_seconds = time.perf_counter() - frame_start
    print(f"to_frame:    {frame_seconds:.3f} s for {len(frame)} rows")

    # Every core.
    os.sched_setaffinity(0, set(allowed))
    every = []
    for _ in range(arguments.repeat):
        start = time.perf_counter()
        durnix.analyse_many(cells, threads=threads)
        every.append(time.perf_counter() - start)
    print(f"{threads} threads: analyse_many {len(cells) / fastest(every):,.0f} cells/s "
          f"(runs {[round(t, 3) for t in every]} s; load now {os.getloadavg()})")

    # One call: analyse against the core's own time for the same cell.
    os.sched_setaffinity(0, {allowed[0]})
    cell = [11.432, 6.603, 10.259, 90, 111.88, 90]
    calls = 20000
    one = np.array([cell])
    core_call, call, call_read = [], [], []
    for _ in range(arguments.repeat + 2):
        core_call.append(_durnix._core_seconds(one, "C", calls, 1.0, 0.1, "all", None, None)
                         / calls)
        call.append(timeit.timeit(lambda: durnix.analyse(cell, "C"), number=calls) / calls)
        call_read.append(timeit.timeit(lambda: durnix.analyse(cell, "C").results,
                                       number=calls // 10) / (calls // 10))
    print(f"one call:    core {fastest(core_call) * 1e6:.2f} us, durnix.analyse "
          f"{fastest(call) * 1e6:.2f} us: {1e6 * (fastest(call) - fastest(core_call)):.2f} us "
          f"above the core; with its results read (the record written and parsed) "
          f"{fastest(call_read) * 1e6:.2f} us")


if __name__ == "__main__":
    main()

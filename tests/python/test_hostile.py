"""Hostile arguments: whatever a caller passes gives an exception or error rows, never a
crash of the interpreter; Ctrl-C ends a long analyse_many."""

import _thread
import collections.abc
import sys
import threading

import numpy as np
import pandas as pd
import pytest

import durnix


class Raising:
    """A number, a sequence and a cell whose every use raises."""

    def __float__(self):
        raise RuntimeError("no float")

    def __len__(self):
        raise RuntimeError("no length")

    def __getitem__(self, k):
        raise RuntimeError("no item")

    @property
    def a(self):
        raise RuntimeError("no a")


class LyingSequence(collections.abc.Sequence):
    """Says it has six items and has none."""

    def __len__(self):
        return 6

    def __getitem__(self, k):
        raise IndexError(k)


recursive = []
recursive.append(recursive)

HOSTILE = [None, "", "abc", b"\x00\xff", 1e308, -1, 10 ** 100, [], [[]], {}, set(), object(),
           Raising(), LyingSequence(), recursive, iter(range(6)), np.array([]),
           np.zeros((1, 1, 1)), np.full((3, 6), np.inf), np.array([None] * 6, dtype=object),
           np.array(["1"] * 6), float("nan"), [float("nan")] * 6, [1e-320] * 6,
           [-0.0] * 6, [3.4e38] * 6, pd.DataFrame({"a": ["x"]}), np.ma.masked_all((2, 6))]


def survives(call):
    """The call returns or raises an ordinary exception."""
    try:
        call()
    except (ValueError, TypeError, RuntimeError, OSError, IndexError, KeyError,
            RecursionError, OverflowError):
        pass


@pytest.mark.parametrize("value", HOSTILE, ids=lambda v: type(v).__name__)
def test_hostile_values_in_every_argument(value):
    cell = [10, 11, 12, 90, 95, 90]
    survives(lambda: durnix.analyse(value))
    for name in ("criterion", "error", "levels", "super", "sub", "matrix"):
        survives(lambda: durnix.analyse(cell, "X", **{name: value}))
    survives(lambda: durnix.analyse(cell, value))
    survives(lambda: durnix.analyse_many(value))
    for name in ("threads", "levels", "criterion", "error", "super", "sub", "matrix"):
        survives(lambda: durnix.analyse_many([cell], **{name: value}))
    survives(lambda: durnix.analyse_many([cell, cell], value))
    survives(lambda: list(durnix.read(value)))
    survives(lambda: list(durnix.read("5 5 5 60 60 60 P\n", format=value)))
    survives(lambda: durnix.analyse_file(value))
    # The package still works.
    assert durnix.analyse(cell).results


@pytest.mark.parametrize("cell", [
    [1e-38] * 3 + [90] * 3, [3e38] * 3 + [90] * 3, [1, 1, 1, 0, 0, 0], [1, 1, 1, 180, 180, 180],
    [1, 1, 1, 1e-30, 90, 90], [1, 1e30, 1e-30, 90, 90, 90], [-1, -1, -1, -90, -90, -90],
    [1, 1, 1, 359.9, 359.9, 359.9], [0.0, 0.0, 0.0, 90, 90, 90], [1, 1, 1, 60, 60, 179.999],
])
@pytest.mark.parametrize("keywords", [{}, {"super": 4}, {"sub": 4}, {"criterion": 5, "error": 1}])
def test_extreme_cells_give_analyses_never_a_crash(cell, keywords):
    analysed = durnix.analyse(cell, **keywords)
    for analysis in analysed if isinstance(analysed, list) else [analysed]:
        record = analysis.to_dict()
        assert record["error"] is not None or record["results"]
    table = durnix.analyse_many(np.array([cell] * 5), levels="all", threads=2, **keywords)
    assert len(table) >= 5


def test_text_that_is_no_file_format():
    for text in ("\x00" * 1000 + "\n", "data_\n" * 10, "CRYST1\n" * 3, "CELL 1 2\nLATT 99\n",
                 "a b c alpha beta gamma\n1 2\n", "\ufeff\n\n\n", "x" * 100_000 + "\n"):
        for analysis in durnix.analyse_file(text):
            assert analysis.error is not None or analysis.skipped is not None or analysis.results


def test_ctrl_c_ends_a_long_analyse_many():
    """The calling thread looks for a signal between its chunks of work. The interrupting
    thread can only run once analyse_many has let the GIL go (the switch interval is made too
    long for any other hand-over)."""
    started = threading.Event()

    def interrupt():
        started.wait()
        _thread.interrupt_main()

    cells = np.tile([[7.6, 7.6, 7.8, 90, 90, 90]], (2_000_000, 1))
    interval = sys.getswitchinterval()
    thread = threading.Thread(target=interrupt)
    thread.start()
    sys.setswitchinterval(1000)
    try:
        started.set()
        with pytest.raises(KeyboardInterrupt):
            durnix.analyse_many(cells, threads=1)
    finally:
        sys.setswitchinterval(interval)
        thread.join()
    assert durnix.analyse_many(cells[:10], threads=3)["bravais"].tolist() == ["tP"] * 10

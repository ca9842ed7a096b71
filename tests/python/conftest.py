"""Shared helpers of the Python package's tests: the batch program as the independent path,
the built-in test cells and the batch fixtures."""

import json
import os
import subprocess
from pathlib import Path

import numpy as np
import pytest

import durnix

BATCH = os.environ.get("DURNIX_BATCH_BINARY", "durnix-batch")
FIXTURES = Path(os.environ.get("DURNIX_BATCH_FIXTURES",
                               Path(__file__).resolve().parents[1] / "batch" / "fixtures"))


def run_batch(arguments, stdin=None):
    """The JSON objects that durnix-batch --format jsonl writes for `arguments`."""
    done = subprocess.run([BATCH, "--format", "jsonl", "--quiet", "--threads", "2", *arguments],
                          input=stdin, capture_output=True, text=True, check=False)
    assert done.returncode in (0, 1), done.stderr
    return [json.loads(line) for line in done.stdout.splitlines()]


def builtin_cells():
    """The 52 built-in test sets: (label, six decimal texts, lattice letter)."""
    return durnix._durnix._test_cells()


def data_file(cells):
    """A Durnix data file of (texts, letter) cells, one a line."""
    return "".join(",".join(values) + f',"{letter}"\n' for values, letter in cells)


def f32(values):
    """JSON numbers (None for null) as single-precision values (NaN for null)."""
    return np.array([np.nan if v is None else v for v in np.ravel(values)],
                    dtype=np.float32).reshape(np.shape(values))


def same(attribute, json_values):
    """An attribute's single-precision values equal the JSON's numbers read back to single
    precision: the JSON text is the shortest that reads back to the same value."""
    assert np.asarray(attribute).dtype == np.float32
    return np.array_equal(np.asarray(attribute), f32(json_values), equal_nan=True)


def assert_identical(x, y, where="record"):
    """The same JSON value: the same types, keys in the same order, numbers bit for bit."""
    assert type(x) is type(y), f"{where}: {x!r} against {y!r}"
    if isinstance(x, dict):
        assert list(x) == list(y), where
        for key in x:
            assert_identical(x[key], y[key], f"{where}.{key}")
    elif isinstance(x, list):
        assert len(x) == len(y), where
        for k, (u, v) in enumerate(zip(x, y)):
            assert_identical(u, v, f"{where}[{k}]")
    elif isinstance(x, float):
        assert x.hex() == y.hex(), f"{where}: {x!r} against {y!r}"
    else:
        assert x == y, f"{where}: {x!r} against {y!r}"


def assert_matches_record(analysis, record):
    """`analysis.to_dict()` is the batch program's JSON record, and every attribute of
    `analysis` is the field of that record it is named after."""
    assert_identical(analysis.to_dict(), record)
    assert analysis.id == record["id"]
    assert analysis.place == record["place"]
    for name in ("stored_matrix", "determinant_class"):
        assert getattr(analysis, name) == record.get(name)
    if "stored_transform" in record:
        assert same(analysis.stored_transform, record["stored_transform"])
    else:
        assert analysis.stored_transform is None
    if record["input"] is None:
        assert analysis.input is None
    else:
        given = record["input"]
        assert same(analysis.input.cell, given["cell"])
        if given["su"] is None:
            assert analysis.input.su is None
        else:
            assert same(analysis.input.su, given["su"])
        assert analysis.input.centring == given["centring"]
        if "user_matrix" in given:
            assert same(analysis.input.user_matrix, given["user_matrix"])
        else:
            assert analysis.input.user_matrix is None
    if record["reduced"] is None:
        assert analysis.reduced is None
    else:
        reduced = record["reduced"]
        assert same(analysis.reduced.cell, reduced["cell"])
        assert same(analysis.reduced.volume, reduced["volume"])
        assert same(analysis.reduced.matrix, reduced["matrix"])
    assert len(analysis.axes) == len(record["axes"])
    for axis, expected in zip(analysis.axes, record["axes"]):
        assert axis.direct.tolist() == expected["direct"]
        assert axis.reciprocal.tolist() == expected["reciprocal"]
        assert same(axis.deviation, expected["deviation"])
        assert same(axis.length, expected["length"])
    assert len(analysis.results) == len(record["results"])
    for result, expected in zip(analysis.results, record["results"]):
        for name in ("system", "code", "centring", "bravais", "verdict"):
            assert getattr(result, name) == expected[name], name
        for name in ("cell", "volume", "matrix", "inverse", "fom"):
            assert same(getattr(result, name), expected[name]), name
    assert analysis.error == record["error"]
    assert analysis.skipped == record["skipped"]


@pytest.fixture(name="fixtures")
def fixtures_folder():
    return FIXTURES

"""Results in the input's own setting and ideal cells as the package's Result attributes: the
batch program's record members, typed."""

import numpy as np
import pytest

import durnix
from conftest import assert_identical, run_batch

IDENTITY = np.eye(3, dtype=np.float32)


def test_an_orthorhombic_cell_in_its_own_axes():
    # a > b > c: the standard result re-sorts the axes, the input setting keeps them.
    result = durnix.analyse([7, 6, 5, 90, 90, 90]).results[0]
    assert result.bravais == "oP"
    assert result.setting == "standard"
    assert not np.array_equal(result.matrix, IDENTITY)
    assert result.ideal.dtype == np.float64
    assert result.ideal.tolist() == [5, 6, 7, 90, 90, 90]
    assert not result.ideal.flags.writeable
    twin = result.input_setting
    assert isinstance(twin, durnix.Result)
    assert twin.setting == "input"
    assert np.array_equal(twin.matrix, IDENTITY)
    assert twin.cell.tolist() == [7, 6, 5, 90, 90, 90]
    assert twin.ideal.tolist() == [7, 6, 5, 90, 90, 90]
    assert (twin.bravais, twin.fom, twin.verdict) == (result.bravais, result.fom, result.verdict)
    assert twin.input_setting is None
    assert result.to_dict()["input_setting"] == twin.to_dict()


@pytest.mark.parametrize("cell, centring, bravais, matrix", [
    ([6, 4, 4, 90, 90, 90], "P", "tP", [[0, 1, 0], [0, 0, 1], [1, 0, 0]]),
    ([3, 3, 5, 90, 90, 60], "P", "hP", [[0, -1, 0], [1, 0, 0], [0, 0, 1]]),
    ([5.431, 5.431, 5.431, 90, 90, 90], "F", "cF", np.eye(3)),
])
def test_the_nearest_relabelling(cell, centring, bravais, matrix):
    twin = durnix.analyse(cell, centring).results[0].input_setting
    assert twin.bravais == bravais
    assert np.array_equal(twin.matrix, np.array(matrix, dtype=np.float32))
    # The twin's matrix takes the input's metric to its cell's.
    def metric(c):
        a, b, g = np.radians(c[3:])
        l = np.asarray(c[:3], dtype=np.float64)
        cos = np.array([[1, np.cos(g), np.cos(b)], [np.cos(g), 1, np.cos(a)],
                        [np.cos(b), np.cos(a), 1]])
        return np.outer(l, l) * cos
    m = twin.matrix.astype(np.float64)
    assert np.allclose(m @ metric(cell) @ m.T, metric(twin.cell.astype(np.float64)), atol=1e-4)


def test_no_input_setting_and_the_ideal_cell_of_a_cell_within_the_criterion():
    # cF on primitive rhombohedral axes is no conventional cell of its lattice.
    assert durnix.analyse([3.84, 3.84, 3.84, 60, 60, 60]).results[0].input_setting is None
    result = durnix.analyse([5.43, 5.44, 5.435, 90.2, 89.9, 90.1]).results[0]
    assert result.bravais == "cP" and result.verdict == "pseudo"
    assert result.ideal.tolist() == [5.435, 5.435, 5.435, 90, 90, 90]
    assert result.input_setting.ideal.tolist() == [5.435, 5.435, 5.435, 90, 90, 90]


def test_the_record_is_the_batch_programs():
    cell = "12.1871,6.603,10.259,90,119.486,90,I\n"
    analysis = durnix.analyse([12.1871, 6.603, 10.259, 90, 119.486, 90], "I", error=0.001)
    [record] = run_batch(["--input", "data", "--error", "0.001", "-"], cell)
    assert_identical(analysis.to_dict()["results"], record["results"])
    assert [r.input_setting and r.input_setting.bravais for r in analysis.results] == [
        None, None, "mI", None]

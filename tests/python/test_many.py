"""durnix.analyse_many: the columns against durnix.analyse cell by cell and against the
batch program's CSV rows, on one thread and many; DataFrames in and out; error rows; wrong
and hostile arguments."""

import csv
import io
import subprocess

import numpy as np
import pandas as pd
import pytest

import durnix
from conftest import BATCH, builtin_cells

PARAMETERS = ["a", "b", "c", "alpha", "beta", "gamma"]
NUMBERS = ([f"input_{p}" for p in PARAMETERS] + [f"reduced_{p}" for p in PARAMETERS]
           + ["reduced_volume"] + PARAMETERS + ["volume"]
           + [f"m{i}{j}" for i in (1, 2, 3) for j in (1, 2, 3)] + ["fom"])
TEXTS = ["input_centring", "system", "code", "centring", "bravais", "verdict", "error"]

# Cells that stop: impossible, negative edge, the reduction guard (twice), degenerate.
STOPPING = [[0, 0, 0, 0, 0, 0], [10, 10, 10, 150, 150, 150], [-10, 10, 10, 90, 90, 90],
            [100000, 0.01, 0.013, 89.9, 90.1, 89.7], [1, 1, 1000, 60, 60, 90],
            [1e-30, 1e-30, 1e-30, 90, 90, 90]]


def sample_cells():
    """The built-in cells with their letters, random cells near higher symmetry, and cells
    whose analysis stops."""
    cells = [[float(v) for v in values] for _, values, _ in builtin_cells()]
    letters = [letter for _, _, letter in builtin_cells()]
    rng = np.random.default_rng(18)
    base = np.array([[8, 8, 8, 90, 90, 90], [6, 6, 9, 90, 90, 120], [5, 7, 9, 90, 100, 90],
                     [7, 7, 7, 60, 60, 60]], dtype=float)
    noisy = base[rng.integers(0, len(base), 60)] + rng.normal(0, 0.05, (60, 6))
    cells += noisy.tolist() + STOPPING
    letters += list(rng.choice(list("PICFR"), 60)) + ["P"] * len(STOPPING)
    return np.array(cells), letters


def expected_rows(analyses):
    """The rows an analysis gives: one a result shown, the stop on the last; one with the
    reason when it has none."""
    rows = []
    for analysis in analyses:
        common = {"stored_matrix": analysis.stored_matrix or 0,
                  "determinant_class": analysis.determinant_class or 0}
        given = analysis.input
        for p, v in zip(PARAMETERS, given.cell):
            common[f"input_{p}"] = v
        common["input_centring"] = given.centring
        reduced = analysis.reduced
        for p, k in zip(PARAMETERS, range(6)):
            common[f"reduced_{p}"] = np.nan if reduced is None else reduced.cell[k]
        common["reduced_volume"] = np.nan if reduced is None else reduced.volume
        empty = dict.fromkeys(PARAMETERS + ["volume", "fom"]
                              + [f"m{i}{j}" for i in (1, 2, 3) for j in (1, 2, 3)], np.nan)
        if not analysis.results:
            rows.append(dict(common, **empty, level=0, system=None, code=None, centring=None,
                             bravais=None, verdict=None, error=analysis.error))
        for n, result in enumerate(analysis.results):
            row = dict(common, level=n + 1, system=result.system, code=result.code,
                       centring=result.centring, bravais=result.bravais,
                       verdict=result.verdict, volume=result.volume, fom=result.fom,
                       error=analysis.error if n + 1 == len(analysis.results) else None)
            for p, v in zip(PARAMETERS, result.cell):
                row[p] = v
            for i in range(3):
                for j in range(3):
                    row[f"m{i + 1}{j + 1}"] = result.matrix[i, j]
            rows.append(row)
    return rows


def assert_rows_equal(table, rows, cells_of_rows):
    assert len(table) == len(rows)
    assert table["cell"].tolist() == cells_of_rows
    for name in NUMBERS:
        column = table[name]
        assert column.dtype == np.float32
        wanted = np.array([row[name] for row in rows], dtype=np.float32)
        assert np.array_equal(column, wanted, equal_nan=True), name
    for name in TEXTS + ["level", "stored_matrix", "determinant_class"]:
        if name in ("stored_matrix", "determinant_class") and name not in table:
            continue
        assert table[name].tolist() == [row[name] for row in rows], name


SETTINGS = [
    pytest.param({"levels": "first"}, id="first"),
    pytest.param({"levels": "all"}, id="all"),
    pytest.param({"levels": "all", "criterion": 2, "error": 0.05}, id="all-test-criteria"),
    pytest.param({"levels": "first", "super": 2}, id="super2-first"),
    pytest.param({"levels": "metric", "sub": 2}, id="sub2-metric"),
    pytest.param({"levels": "all", "sub": 2}, id="sub2-all"),
    pytest.param({"levels": "all", "screening": {"prereduce": True}}, id="prereduce"),
]


@pytest.mark.parametrize("threads", [1, 4])
@pytest.mark.parametrize("keywords", SETTINGS)
def test_the_columns_are_the_analyses_cell_by_cell(keywords, threads):
    cells, letters = sample_cells()
    table = durnix.analyse_many(cells, letters, threads=threads, **keywords)
    rows, cells_of_rows = [], []
    for k, (cell, letter) in enumerate(zip(cells, letters)):
        analysed = durnix.analyse(cell, letter, **keywords)
        cell_rows = expected_rows(analysed if isinstance(analysed, list) else [analysed])
        rows += cell_rows
        cells_of_rows += [k] * len(cell_rows)
    assert_rows_equal(table, rows, cells_of_rows)
    assert ("stored_matrix" in table) == ("super" in keywords or "sub" in keywords)


def test_one_thread_and_many_give_the_same_columns():
    rng = np.random.default_rng(7)
    cells = np.column_stack([rng.uniform(3, 30, (3000, 3)), rng.uniform(60, 120, (3000, 3))])
    one = durnix.analyse_many(cells, threads=1, levels="all")
    many = durnix.analyse_many(cells, threads=8, levels="all")
    assert len(one) > len(cells)
    for name in one.names:
        assert np.array_equal(one[name], many[name], equal_nan=True) if name not in TEXTS \
            else one[name].tolist() == many[name].tolist(), name


def batch_csv(arguments, text):
    done = subprocess.run([BATCH, "--format", "csv", "--quiet", *arguments, "-"], input=text,
                          capture_output=True, text=True, check=False)
    assert done.returncode in (0, 1), done.stderr
    return list(csv.DictReader(io.StringIO(done.stdout)))


@pytest.mark.parametrize("options, keywords", [
    (["--levels", "first"], {"levels": "first"}),
    (["--levels", "all", "--criterion", "3", "--error", "0"],
     {"levels": "all", "criterion": 3, "error": 0}),
    (["--super", "2", "--levels", "all"], {"super": 2, "levels": "all"}),
])
def test_the_columns_are_the_batch_programs_csv_rows(options, keywords):
    cells, letters = sample_cells()
    text = "".join(" ".join(repr(v) for v in cell) + f" {letter}\n"
                   for cell, letter in zip(cells.tolist(), letters))
    rows = batch_csv(options, text)
    table = durnix.analyse_many(cells, letters, threads=3, **keywords)
    assert len(table) == len(rows)
    for name in NUMBERS + ["level", "stored_matrix", "determinant_class"]:
        if name not in table:
            assert all(row[name] == "" for row in rows)
            continue
        wanted = np.array([np.nan if row[name] == "" else float(row[name]) for row in rows],
                          dtype=np.float32)
        got = table[name].astype(np.float32)
        if name in ("level", "stored_matrix", "determinant_class"):
            got = np.where(got == 0, np.nan, got)
        assert np.array_equal(got, wanted, equal_nan=True), name
    for name in ("input_centring", "system", "code", "centring", "verdict", "error"):
        assert [v or "" for v in table[name].tolist()] == [row[name] for row in rows], name


def test_a_dataframe_in_and_out():
    frame = pd.DataFrame({
        "id": ["c2c", "cubic F", "urea", "nothing"],
        "a": [11.432, 5, 5.565, 0], "b": [6.603, 5, 5.565, 0], "c": [10.259, 5, 4.684, 0],
        "alpha": [90, 60, 90, 0], "beta": [111.88, 60, 90, 0], "gamma": [90, 60, 90, 0],
        "centring": ["C", "P", "p", "P"],
    }, index=[10, 20, 30, 40])
    out = durnix.analyse_many(frame).to_frame()
    assert list(out.index) == [10, 20, 30, 40]
    assert out["bravais"].tolist()[:3] == ["hR", "cF", "tP"]
    assert out["error"].tolist()[3] == "impossible cell: the volume is imaginary"
    assert out["level"].tolist() == [1, 1, 1, pd.NA]
    assert str(out["level"].dtype) == "Int16" and out["system"].dtype == "category"
    for p in PARAMETERS:
        assert out[f"input_{p}"].tolist() == frame[p].astype(np.float32).tolist()
    joined = frame[["id"]].join(out)
    assert joined.loc[30, "id"] == "urea" and joined.loc[30, "system"] == "tetragonal"
    # The input columns read back give the same frame.
    given = pd.DataFrame({p: out[f"input_{p}"] for p in PARAMETERS}, index=out.index)
    again = durnix.analyse_many(given, out["input_centring"]).to_frame()
    pd.testing.assert_frame_equal(again, out)
    # All levels: the rows of a cell under its index.
    deep = durnix.analyse_many(frame, levels="all", criterion=3, error=0).to_frame()
    assert set(deep.index) == {10, 20, 30, 40} and len(deep) >= 4


def test_cells_that_cannot_be_analysed_give_rows_with_the_reason():
    cells = np.array([[10, 10, 10, 90, 90, np.nan], [1e39, 10, 10, 90, 90, 90],
                      [10, 10, 10, 90, 90, 90], [10, 10, 10, 150, 150, 150],
                      [10, 10, 10, 90, 90, 90]])
    table = durnix.analyse_many(cells, ["P", "P", "Q", "P", "i"], levels="all")
    assert table["error"].tolist() == [
        "gamma nan is not a finite number", "a 1e+39 is beyond single precision",
        "centring 'Q' is not one of the letters P, A, B, C, I, F, R, X",
        "impossible cell: the volume is imaginary", None]
    assert table["input_centring"].tolist() == ["P", "P", None, "P", "I"]
    assert table["bravais"].tolist() == [None, None, None, None, "cI"]
    assert np.isnan(table["fom"][:4]).all() and table["level"].tolist() == [0, 0, 0, 0, 1]


def test_huge_arrays_of_zeros_are_error_rows():
    table = durnix.analyse_many(np.zeros((200_000, 6)))
    assert len(table) == 200_000
    frame = table.to_frame()
    assert frame["error"].nunique() == 1
    assert frame["error"].iloc[0] == "impossible cell: the volume is imaginary"


def test_no_cells_give_no_rows():
    frame = durnix.analyse_many(np.zeros((0, 6))).to_frame()
    assert len(frame) == 0 and "bravais" in frame.columns


@pytest.mark.parametrize("arguments, keywords, message", [
    ((np.zeros(6),), {}, "cells: an (n, 6) array of numbers expected, got shape (6,)"),
    ((np.zeros((4, 5)),), {}, "cells: an (n, 6) array of numbers expected, got shape (4, 5)"),
    ((np.zeros((2, 6, 1)),), {},
     "cells: an (n, 6) array of numbers expected, got shape (2, 6, 1)"),
    (("abc",), {}, "cells: an (n, 6) array of numbers expected (could not convert string to "
                   "float: 'abc')"),
    ((None,), {}, "cells: an (n, 6) array of numbers expected, got shape ()"),
    (([[1, 2, 3], [1, 2]],), {}, None),
    ((pd.DataFrame({"a": [1.0], "b": [1.0]}),), {},
     "cells: a DataFrame with columns a b c alpha beta gamma expected, missing c alpha beta "
     "gamma"),
    ((np.ones((3, 6)), ["P", "P"]), {},
     "centrings: one letter a cell expected (3), got 2"),
    ((np.ones((3, 6)), "Q"), {},
     "centring 'Q' is not one of the letters P, A, B, C, I, F, R, X"),
    ((np.ones((3, 6)), np.ones(3)), {}, "centrings: letters expected, got an array of float64"),
    ((np.ones((3, 6)),), {"threads": 0}, "threads 0 is out of range (1 to 4096)"),
    ((np.ones((3, 6)),), {"threads": 5000}, "threads 5000 is out of range (1 to 4096)"),
    ((np.ones((3, 6)),), {"threads": 1.5}, "threads 1.5 is not a whole number"),
    ((np.ones((3, 6)),), {"levels": "every"}, "levels 'every' is not 'all', 'first' or 'metric'"),
    ((np.ones((3, 6)),), {"criterion": 6},
     "criterion 6 is out of range (0.01 to 5 degrees)"),
    ((np.ones((3, 6)),), {"matrix": np.zeros((3, 3))},
     "matrix array([[0., 0., 0.],\n       [0., 0., 0.],\n       [0., 0., 0.]]) is singular: "
     "its determinant 0.0 is below 0.001 in magnitude"),
])
def test_wrong_arguments_are_value_errors(arguments, keywords, message):
    with pytest.raises(ValueError) as raised:
        durnix.analyse_many(*arguments, **keywords)
    if message is not None:
        assert str(raised.value) == message


def test_centrings_in_every_form():
    cells = np.tile([[11.432, 6.603, 10.259, 90, 111.88, 90]], (4, 1))
    expected = ["hR", "mP", "hR", "mP"]
    for centrings in (["C", "P", "c", "p"], np.array(["C", "P", "c", "p"]),
                      np.array([b"C", b"P", b"c", b"p"]), pd.Series(["C", "P", "c", "p"]),
                      ("C", "P", "c", "p")):
        assert durnix.analyse_many(cells, centrings)["bravais"].tolist() == expected
    hostile = durnix.analyse_many(cells, ["C", None, 7, "CC"])
    assert hostile["error"].tolist() == [
        None, "centring None is not one of the letters P, A, B, C, I, F, R, X",
        "centring 7 is not one of the letters P, A, B, C, I, F, R, X",
        "centring 'CC' is not one of the letters P, A, B, C, I, F, R, X"]


def test_centring_x_cells_take_the_matrix():
    cells = np.tile([[11.432, 6.603, 10.259, 90, 111.88, 90]], (2, 1))
    matrix = [[0.5, 0.5, 0], [-0.5, 0.5, 0], [0, 0, 1]]
    table = durnix.analyse_many(cells, ["X", "C"], matrix=matrix)
    analysis = durnix.analyse(cells[0], "X", matrix=matrix)
    assert table["reduced_a"][0] == analysis.reduced.cell[0]
    assert table["bravais"].tolist() == [analysis.results[0].bravais, "hR"]


SCREENING_NUMBERS = ["fom_z", "criterion_margin", "verdict_margin", "reduction_margin",
                     "same_lattice", "same_verdict", "same_setting"]
SCREENING_TEXTS = ["reported", "reported_system", "reported_lattice", "lattice",
                   "comparison_criterion", "comparison_error", "comparison_su", "flag",
                   "stability_flags", "warnings", "input_setting_centring"]
# The settings: ideal cells in double (ten significant digits in the CSV), and the input
# setting's cell and matrix as the records hold them (single precision).
SETTING_IDEALS = [f"{kind}{p}" for kind in ("ideal_", "input_setting_ideal_")
                  for p in PARAMETERS]
SETTING_STORED = ([f"input_setting_{p}" for p in PARAMETERS]
                  + [f"input_setting_m{i}{j}" for i in (1, 2, 3) for j in (1, 2, 3)])


def far_setting_cell():
    """The cubic cell 5, 5, 5 with a' = a + 4b, b' = b: a far setting of cP."""
    basis = np.eye(3) * 5
    new = np.array([basis[0] + 4 * basis[1], basis[1], basis[2]])
    lengths = np.linalg.norm(new, axis=1)

    def angle(i, j):
        return np.degrees(np.arccos(new[i] @ new[j] / (lengths[i] * lengths[j])))

    return [*lengths, angle(1, 2), angle(0, 2), angle(0, 1)]


def screening_cells():
    """Cells near lattices of several systems with s.u.s of several sizes and the groups
    their records would state (some of another system, some unknown, some none), a far
    setting, and cells whose analysis stops; values rounded to the digits their s.u.s
    have."""
    rng = np.random.default_rng(15)
    shapes = [([8, 8, 8, 90, 90, 90], "F", "F m -3 m"), ([6, 6, 9, 90, 90, 90], "I", "I4/mmm"),
              ([6, 6, 9, 90, 90, 120], "P", "P 63/m m c"), ([5, 7, 9, 90, 90, 90], "C", "Cmcm"),
              ([5, 7, 9, 90, 104, 90], "P", "P 1 21/c 1"), ([5, 7, 9, 90, 90, 90], "P", "P2/m"),
              ([4, 4.472, 4.583, 79.03, 64.13, 64.15], "P", "P-1"),
              ([10, 12, 8, 90, 91, 90], "C", "C 2/c"), ([7, 7, 7, 90, 90, 90], "P", "Q 9")]
    cells, su, letters, groups, places = [], [], [], [], []
    for n in range(90):
        shape, letter, group = shapes[n % len(shapes)]
        scale = rng.uniform(0.8, 1.6)
        noise = rng.normal(0, [0.003] * 3 + [0.04] * 3)
        values = np.array(shape, dtype=float) * ([scale] * 3 + [1] * 3) + noise
        digits = rng.integers(1, 10, 6)
        # S.u.s: none, in the last of 4 and 3 decimals, or of 3 and 2.
        size = n // len(shapes) % 3
        decimals = [4, 4, 4, 3, 3, 3] if size < 2 else [3, 3, 3, 2, 2, 2]
        cells.append([round(float(v), d) for v, d in zip(values, decimals)])
        su.append([np.nan] * 6 if size == 0 else [int(k) * 10.0 ** -d
                                                  for k, d in zip(digits, decimals)])
        places.append(decimals)
        letters.append(letter)
        groups.append(group if n % 7 else None)
    cells.append([round(float(v), d) for v, d in zip(far_setting_cell(), [4, 4, 4, 3, 3, 3])])
    su.append([0.0002, 0.0002, 0.0002, 0.002, 0.002, 0.002])
    letters.append("P")
    groups.append(None)
    places.append([4, 4, 4, 3, 3, 3])
    # Input settings: a tetragonal cell with its four-fold axis along a, an orthorhombic one
    # with a > b > c (both relabelled), and the primitive cell of a cubic F lattice (none).
    for given, group in (([9.0012, 6.0003, 6.0011, 90.02, 89.98, 90.01], "P4/mmm"),
                         ([9.0004, 7.0008, 5.0002, 90.01, 90.0, 89.99], "P 21 21 21"),
                         ([7.0003, 7.0001, 6.9998, 60.01, 59.99, 60.0], None)):
        cells.append(given)
        su.append([0.0003, 0.0003, 0.0003, 0.003, 0.003, 0.003])
        letters.append("P")
        groups.append(group)
        places.append([4, 4, 4, 3, 3, 3])
    for stopping in ([10, 10, 10, 150, 150, 150], [1, 1, 1000, 60, 60, 90]):
        cells.append(stopping)
        su.append([np.nan] * 6)
        letters.append("P")
        groups.append("P 1")
        places.append([4, 4, 4, 3, 3, 3])
    return np.array(cells), np.array(su), letters, groups, places


def measured(value, uncertainty, places):
    """A value with its s.u. in the last digits, as a CIF or table writes it: 8.5120(3)."""
    if np.isnan(uncertainty):
        return f"{value:.{places}f}"
    digits = round(uncertainty * 10 ** places)
    return f"{value:.{places}f}({digits})"


def screening_table(cells, su, letters, groups, places):
    lines = ["id,a,b,c,alpha,beta,gamma,centring,space_group"]
    for n, (cell, s, letter, group, decimals) in enumerate(zip(cells, su, letters, groups,
                                                               places)):
        fields = [measured(v, u, d) for v, u, d in zip(cell, s, decimals)]
        lines.append(",".join([f"cell{n}", *fields, letter, f'"{group}"' if group else ""]))
    return "\n".join(lines) + "\n"


@pytest.mark.parametrize("options, keywords", [
    (["--levels", "first"], {"levels": "first"}),
    (["--levels", "all", "--su-k", "2", "--su-floor", "0.005", "--stability-samples", "6"],
     {"levels": "all", "screening": {"su_k": 2, "su_floor": 0.005, "stability_samples": 6}}),
    (["--levels", "all", "--criterion", "2", "--assume-su", "0.001,0.001,0.001,0.01,0.01,0.01"],
     {"levels": "all", "criterion": 2,
      "screening": {"assume_su": [0.001, 0.001, 0.001, 0.01, 0.01, 0.01]}}),
    (["--super", "2", "--levels", "first"], {"super": 2, "levels": "first"}),
])
def test_the_screening_columns_are_the_batch_programs(options, keywords):
    cells, su, letters, groups, places = screening_cells()
    rows = batch_csv(options, screening_table(cells, su, letters, groups, places))
    table = durnix.analyse_many(cells, letters, threads=3, su=su, reported=groups, **keywords)
    assert len(table) == len(rows)
    for p in PARAMETERS:
        wanted = np.array([np.nan if r[f"su_{p}"] == "" else float(r[f"su_{p}"]) for r in rows],
                          dtype=np.float32)
        assert np.array_equal(table[f"su_{p}"], wanted, equal_nan=True), p
    for name in SCREENING_NUMBERS:
        wanted = np.array([np.nan if r[name] == "" else float(r[name]) for r in rows])
        got = table[name]
        assert got.dtype == np.float64
        # The CSV has six significant digits.
        assert np.allclose(got, wanted, rtol=5e-6, atol=0, equal_nan=True), name
    for name in SCREENING_TEXTS:
        assert [v or "" for v in table[name].tolist()] == [r[name] for r in rows], name
    for name in SETTING_IDEALS:
        wanted = np.array([np.nan if r[name] == "" else float(r[name]) for r in rows])
        assert table[name].dtype == np.float64
        assert np.allclose(table[name], wanted, rtol=1e-9, atol=0, equal_nan=True), name
    for name in SETTING_STORED:
        wanted = np.array([np.nan if r[name] == "" else float(r[name]) for r in rows],
                          dtype=np.float32)
        assert table[name].dtype == np.float64
        assert np.array_equal(table[name].astype(np.float32), wanted, equal_nan=True), name
    assert [{True: "true", False: "false", None: ""}[v] for v in table["metric_su"].tolist()] \
        == [r["metric_su"] for r in rows]
    assert [str(v) if v else "" for v in table["reported_number"].tolist()] \
        == [r["reported_number"] for r in rows]
    assert [v is not None for v in table["reported_source"].tolist()] \
        == [r["reported_source"] != "" for r in rows]
    # What the cells give: every flag but none that is not one; warnings and margins.
    assert {"inconsistent", "higher", "pseudo_higher", "consistent", "unknown"} >= \
        set(table["flag"].tolist()) >= {"inconsistent", "higher", "consistent", "unknown"}
    assert "far_setting" in table["warnings"].tolist()
    assert np.isfinite(table["criterion_margin"]).any()
    # The cells give an input setting relabelled (the four-fold axis a becomes c), one as
    # given where the standard setting reorders the axes (a > b > c), and none.
    first = {cell: k for k, cell in reversed(list(enumerate(table["cell"].tolist())))}
    count = len(cells)
    tetragonal, orthorhombic, cubic_f = first[count - 5], first[count - 4], first[count - 3]
    assert table["bravais"][[tetragonal, orthorhombic, cubic_f]].tolist() == ["tP", "oP", "cF"]
    assert table["input_setting_centring"][[tetragonal, orthorhombic]].tolist() == ["P", "P"]
    assert table["input_setting_m11"][tetragonal] == 0 and table["input_setting_c"][tetragonal] > 9
    assert table["input_setting_m11"][orthorhombic] == 1 and table["m11"][orthorhombic] == 0
    assert table["input_setting_centring"][cubic_f] is None
    assert np.isnan(table["input_setting_a"][cubic_f]) and table["ideal_a"][cubic_f] > 9.8


def test_the_screening_columns_in_a_dataframe():
    cells, su, letters, groups, _ = screening_cells()
    frame = pd.DataFrame(cells, columns=PARAMETERS)
    for k, p in enumerate(PARAMETERS):
        frame[f"su_{p}"] = su[:, k]
    frame["centring"] = letters
    frame["space_group"] = groups
    out = durnix.analyse_many(frame, levels="all").to_frame()
    given = durnix.analyse_many(cells, letters, su=su, reported=groups, levels="all").to_frame()
    pd.testing.assert_frame_equal(out.reset_index(drop=True), given)
    assert str(out["metric_su"].dtype) == "boolean" and str(out["reported_number"].dtype) == "Int16"
    assert out["flag"].dtype == "category" and out["fom_z"].dtype == np.float64
    assert out["reported_source"].dropna().unique().tolist() == ["reported"]
    # The screening on and off: the analysis's columns are the same either way.
    plain = durnix.analyse_many(frame, levels="all", screening=False).to_frame()
    assert "flag" not in plain.columns and "su_a" not in plain.columns
    pd.testing.assert_frame_equal(plain, out[plain.columns])
    # Without s.u.s and groups no screening, unless asked for.
    assert "flag" not in durnix.analyse_many(cells).names
    asked = durnix.analyse_many(cells, screening=True)
    assert set(asked["flag"].tolist()) == {"unknown"} and np.isnan(asked["fom_z"]).all()


@pytest.mark.parametrize("keywords, message", [
    ({"su": np.zeros((2, 6))}, "su: an (n, 6) array of numbers expected, one row a cell (3)"),
    ({"su": np.zeros((3, 5))}, "su: an (n, 6) array of numbers expected, one row a cell (3)"),
    ({"su": "abc"}, "su: an (n, 6) array of numbers expected (could not convert string to "
                    "float: 'abc')"),
    ({"reported": ["P 1", "P 1"]},
     "reported: one symbol for all cells or one a cell (3) expected, got 2"),
    ({"reported": ["P 1", 7, "P 1"]}, "reported: symbols (str) expected, got 7"),
])
def test_wrong_screening_arguments_are_value_errors(keywords, message):
    with pytest.raises(ValueError) as raised:
        durnix.analyse_many(np.tile([[5, 6, 7, 90, 90, 90]], (3, 1)), **keywords)
    assert str(raised.value) == message


def test_a_value_that_is_no_uncertainty_gives_a_row_with_the_reason():
    su = np.array([[0.001] * 6, [0.001, -0.5, 0.001, 0.01, 0.01, 0.01], [np.inf] + [0.01] * 5])
    table = durnix.analyse_many(np.tile([[5, 6, 7, 90, 90, 90]], (3, 1)), su=su,
                                reported="P m m m")
    assert table["error"].tolist() == [
        None, "su_b = -0.500000 is no standard uncertainty (0 or more; NaN where there is none)",
        "su_a = inf is no standard uncertainty (0 or more; NaN where there is none)"]
    assert table["flag"].tolist() == ["consistent", None, None]
    assert table["reported_lattice"].tolist() == ["oP", "oP", "oP"]

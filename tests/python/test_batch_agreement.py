"""The package against the batch program: the same cells through durnix.analyse and
durnix.analyse_file, and through durnix-batch --format jsonl, give the same records."""

import numpy as np
import pytest

import durnix
from conftest import FIXTURES, assert_matches_record, builtin_cells, data_file, run_batch

# Batch options and the same settings as keyword arguments.
SETTINGS = [
    pytest.param([], {}, id="defaults"),
    pytest.param(["--levels", "first"], {"levels": "first"}, id="first"),
    pytest.param(["--levels", "metric", "--error", "0.02"], {"levels": "metric", "error": 0.02},
                 id="metric"),
    pytest.param(["--criterion", "2", "--error", "0.05"], {"criterion": 2, "error": 0.05},
                 id="test-run-criteria"),
    pytest.param(["--criterion", "0.3", "--error", "0"], {"criterion": 0.3, "error": 0},
                 id="tight"),
    pytest.param(["--super", "2"], {"super": 2}, id="super2"),
    pytest.param(["--sub", "3", "--levels", "first"], {"sub": 3, "levels": "first"},
                 id="sub3-first"),
    pytest.param(["--prereduce", "--stability-samples", "5", "--assume-su",
                  "0.001,0.002,0.001,0.01,0.02,0.01"],
                 {"screening": {"prereduce": True, "stability_samples": 5,
                                "assume_su": [0.001, 0.002, 0.001, 0.01, 0.02, 0.01]}},
                 id="screening"),
    pytest.param(["--su-k", "2", "--su-floor", "0.05", "--levels", "first"],
                 {"screening": {"su_k": 2, "su_floor": 0.05}, "levels": "first"},
                 id="su-criteria"),
]


def flattened(analyses):
    """Analyses in the order of the batch program's lines (a cell loop gives a list)."""
    out = []
    for analysis in analyses:
        out.extend(analysis if isinstance(analysis, list) else [analysis])
    return out


@pytest.mark.parametrize("options, keywords", SETTINGS)
def test_builtin_cells_agree_with_the_batch_program(tmp_path, options, keywords):
    cells = [(values, letter) for _, values, letter in builtin_cells()]
    path = tmp_path / "tests.dat"
    path.write_text(data_file(cells))
    records = run_batch([*options, str(path)])
    analyses = flattened(
        durnix.analyse([float(v) for v in values], letter, **keywords) for values, letter in cells)
    assert len(analyses) == len(records)
    assert any(r["results"] for r in records)
    for analysis, record in zip(analyses, records):
        # A cell given in Python has no id or place.
        assert_matches_record(analysis, dict(record, id="", place=""))


FIXTURE_FILES = sorted(p.name for p in FIXTURES.iterdir() if p.is_file())


@pytest.mark.parametrize("name", FIXTURE_FILES)
@pytest.mark.parametrize("options, keywords", [SETTINGS[0], SETTINGS[1], SETTINGS[4],
                                               SETTINGS[6], SETTINGS[7]])
def test_fixtures_agree_with_the_batch_program(name, options, keywords):
    path = str(FIXTURES / name)
    records = run_batch([*options, "--matrix", "0,1,0,1,0,0,0,0,-1", path])
    analyses = durnix.analyse_file(path, matrix=[[0, 1, 0], [1, 0, 0], [0, 0, -1]], **keywords)
    assert len(analyses) == len(records) > 0
    for analysis, record in zip(analyses, records):
        assert_matches_record(analysis, record)


@pytest.mark.parametrize("name", [n for n in FIXTURE_FILES if not n.endswith(".gz")])
def test_a_text_reads_as_its_file(name):
    """The same contents as a text in memory give the same records as the file, but for the
    name in their places."""
    path = FIXTURES / name
    formats = {".csv": "table", ".tsv": "table", ".pdb": "pdb", ".ent": "pdb",
               ".ins": "shelx", ".res": "shelx", ".cif": "cif", ".mmcif": "cif"}
    from_file = durnix.analyse_file(str(path))
    from_text = durnix.analyse_file(path.read_text(), format=formats.get(path.suffix))
    assert len(from_text) == len(from_file)
    for text, file in zip(from_text, from_file):
        assert text.place.replace("<text>", str(path)) == file.place
        assert text.error == file.error
        assert text.skipped == file.skipped
        assert [r.bravais for r in text.results] == [r.bravais for r in file.results]
        if file.input is not None:
            assert np.array_equal(text.input.cell, file.input.cell)


@pytest.mark.parametrize("cell, centring, keywords, error", [
    pytest.param("0 0 0 0 0 0", "P", {}, "impossible cell: the volume is imaginary", id="zeros"),
    pytest.param("10 10 10 150 150 150", "P", {}, "impossible cell: the volume is imaginary",
                 id="angles"),
    pytest.param("-10 10 10 90 90 90", "P", {}, "negative cell edge: the volume is negative",
                 id="negative-edge"),
    pytest.param("100000 0.01 0.013 89.9 90.1 89.7", "P", {},
                 "the reduction does not end (more than 2000 steps)", id="needle"),
    pytest.param("1 1 997.25 60 60 90", "P", {"criterion": 0.1, "error": 0.01},
                 "the reduction does not end (more than 2000 steps)", id="guard-after-results"),
    pytest.param("1e-30 1e-30 1e-30 90 90 90", "P", {}, None, id="tiny"),
    pytest.param("1e30 1e30 1e30 90 90 90", "P", {}, None, id="huge"),
])
def test_stopped_analyses_are_the_batch_programs_error_records(tmp_path, cell, centring,
                                                               keywords, error):
    path = tmp_path / "cell.dat"
    path.write_text(cell + f" {centring}\n")
    options = []
    for name, value in keywords.items():
        options += [f"--{name}", str(value)]
    (record,) = run_batch([*options, str(path)])
    analysis = durnix.analyse([float(v) for v in cell.split()], centring, **keywords)
    assert_matches_record(analysis, dict(record, id="", place=""))
    if error is not None:
        assert analysis.error == error
    else:
        assert record["error"] is not None


def test_a_cell_with_its_uncertainties_is_the_batch_programs_record(tmp_path):
    path = tmp_path / "cell.csv"
    path.write_text("a,b,c,alpha,beta,gamma,centring\n"
                    "5.1047(2),11.9720(5),5.4631(2),90,111.740(3),90,P\n")
    options = ["--stability-samples", "10"]
    (record,) = run_batch([*options, str(path)])
    analysis = durnix.analyse([5.1047, 11.972, 5.4631, 90, 111.74, 90],
                              su=[0.0002, 0.0005, 0.0002, np.nan, 0.003, float("nan")],
                              screening={"stability_samples": 10})
    assert record["stability"]["samples"]["n"] == 10
    assert_matches_record(analysis, dict(record, id="", place=""))

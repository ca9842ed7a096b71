"""durnix.analyse: the forms a cell comes in, wrong input by type and message, the objects'
attributes, repr and read-only state, the version and the documentation."""

import collections.abc
import subprocess

import numpy as np
import pandas as pd
import pytest

import durnix
from conftest import BATCH, assert_identical, run_batch

C2C = [11.432, 6.603, 10.259, 90, 111.88, 90]


class Cell:
    """An object with the six attributes, as gemmi's UnitCell has them."""

    def __init__(self, values):
        self.a, self.b, self.c, self.alpha, self.beta, self.gamma = values


class Six(collections.abc.Sequence):
    """A sequence that is neither a list, a tuple nor an array."""

    def __init__(self, values):
        self._values = list(values)

    def __getitem__(self, k):
        return self._values[k]

    def __len__(self):
        return len(self._values)


def gemmi_cell(values):
    gemmi = pytest.importorskip("gemmi")
    return gemmi.UnitCell(*values)


@pytest.mark.parametrize("make", [
    pytest.param(list, id="list"),
    pytest.param(tuple, id="tuple"),
    pytest.param(np.array, id="float64-array"),
    pytest.param(lambda v: np.array(v, dtype=np.float32), id="float32-array"),
    pytest.param(Six, id="sequence"),
    pytest.param(Cell, id="attributes"),
    pytest.param(lambda v: pd.Series(v, index=["a", "b", "c", "alpha", "beta", "gamma"]),
                 id="pandas-row"),
    pytest.param(lambda v: pd.Series(v[::-1], index=["gamma", "beta", "alpha", "c", "b", "a"]),
                 id="pandas-row-by-name"),
    pytest.param(gemmi_cell, id="gemmi-UnitCell"),
])
def test_every_form_of_a_cell_gives_the_same_analysis(make):
    expected = durnix.analyse(C2C, "C").to_dict()
    assert expected["results"][0]["bravais"] == "hR"
    assert_identical(durnix.analyse(make(C2C), "C").to_dict(), expected)


def test_whole_numbers_and_lower_case_letters():
    assert_identical(durnix.analyse(np.array([5, 5, 5, 60, 60, 60]), "f").to_dict(),
                     durnix.analyse([5.0, 5.0, 5.0, 60.0, 60.0, 60.0], "F").to_dict())


def test_a_cell_is_held_in_single_precision_as_the_batch_program_holds_it(tmp_path):
    # 10.1 is not a single-precision value: both paths store the float nearest to it.
    path = tmp_path / "cell.dat"
    path.write_text("10.1 11.2 12.3 90 91.2 99 C\n")
    (record,) = run_batch([str(path)])
    analysis = durnix.analyse([10.1, 11.2, 12.3, 90, 91.2, 99], "C")
    assert_identical(analysis.to_dict(), dict(record, id="", place=""))
    assert analysis.input.cell[0] == np.float32(10.1)


def test_centring_x_takes_the_user_matrix(tmp_path):
    path = tmp_path / "cell.dat"
    path.write_text("11.432 6.603 10.259 90 111.88 90 X\n")
    matrix = [[0.5, 0.5, 0], [-0.5, 0.5, 0], [0, 0, 1]]
    (record,) = run_batch(["--matrix", "0.5,0.5,0,-0.5,0.5,0,0,0,1", str(path)])
    analysis = durnix.analyse(C2C, "X", matrix=np.array(matrix))
    assert_identical(analysis.to_dict(), dict(record, id="", place=""))
    assert analysis.input.user_matrix.tolist() == matrix
    # Without a matrix, X is the identity: the cell as it is.
    assert durnix.analyse(C2C, "X").reduced == durnix.analyse(C2C, "P").reduced


SIX = "cell: six numbers expected (a, b, c, alpha, beta, gamma)"
ANY = (SIX + " or an object with attributes a b c alpha beta gamma, got ")
X = {"centring": "X"}


@pytest.mark.parametrize("arguments, message", [
    ((C2C[:5],), SIX + ", got 5 in [11.432, 6.603, 10.259, 90, 111.88]"),
    ((C2C + [1],), SIX + ", got 7 in [11.432, 6.603, 10.259, 90, 111.88, 90, 1]"),
    (([],), SIX + ", got 0 in []"),
    (("10 10 10 90 90 90",), ANY + "'10 10 10 90 90 90'"),
    ((b"10 10 10 90 90 90",), ANY + "b'10 10 10 90 90 90'"),
    ((None,), ANY + "None"),
    ((42,), ANY + "42"),
    (({"a": 1},), ANY + "{'a': 1}"),
    (([10, 10, 10, 90, 90, float("nan")],), "gamma nan is not a finite number"),
    (([10, 10, float("inf"), 90, 90, 90],), "c inf is not a finite number"),
    ((np.array([10, 10, 10, -np.inf, 90, 90]),), "alpha -inf is not a finite number"),
    (([1e39, 10, 10, 90, 90, 90],), "a 1e+39 is beyond single precision"),
    (([10 ** 400, 10, 10, 90, 90, 90],), "a inf is not a finite number"),
    (([10, "x", 10, 90, 90, 90],), "b 'x' is not a number"),
    (([10, None, 10, 90, 90, 90],), "b None is not a number"),
    (([10, True, 10, 90, 90, 90],), "b True is not a number"),
    ((Cell([10, 10, 10, 90, "90", 90]),), "beta '90' is not a number"),
    ((np.zeros((2, 3)),), SIX + ", got an array of shape (2, 3)"),
    ((np.zeros(0),), SIX + ", got an array of shape (0,)"),
    ((np.array(list("abcdef")),), SIX + ", got an array of <U1"),
    ((np.array([1, 2, 3, 4, 5, 6], dtype=object),), SIX + ", got an array of object"),
    ((C2C, "Q"), "centring 'Q' is not one of the letters P, A, B, C, I, F, R, X"),
    ((C2C, "PP"), "centring 'PP' is not one of the letters P, A, B, C, I, F, R, X"),
    ((C2C, ""), "centring '' is not one of the letters P, A, B, C, I, F, R, X"),
    ((C2C, None), "centring None is not one of the letters P, A, B, C, I, F, R, X"),
    ((C2C, 1), "centring 1 is not one of the letters P, A, B, C, I, F, R, X"),
])
def test_wrong_input_is_a_value_error_naming_the_value(arguments, message):
    with pytest.raises(ValueError) as raised:
        durnix.analyse(*arguments)
    assert str(raised.value) == message


@pytest.mark.parametrize("keywords, message", [
    ({"criterion": 7}, "criterion 7 is out of range (0.01 to 5 degrees)"),
    ({"criterion": 5.0001}, "criterion 5.0001 is out of range (0.01 to 5 degrees)"),
    ({"criterion": 0}, "criterion 0 is out of range (0.01 to 5 degrees)"),
    ({"criterion": 0.005}, "criterion 0.005 is out of range (0.01 to 5 degrees)"),
    ({"criterion": -1.0}, "criterion -1.0 is out of range (0.01 to 5 degrees)"),
    ({"criterion": float("nan")}, "criterion nan is not a finite number"),
    ({"criterion": "1"}, "criterion '1' is not a number"),
    ({"criterion": None}, "criterion None is not a number"),
    ({"error": 2}, "error 2 is out of range (0 to 1 degree)"),
    ({"error": -0.5}, "error -0.5 is out of range (0 to 1 degree)"),
    ({"error": float("inf")}, "error inf is not a finite number"),
    ({"levels": "some"}, "levels 'some' is not 'all', 'first' or 'metric'"),
    ({"levels": None}, "levels None is not 'all', 'first' or 'metric'"),
    ({"super": 5}, "super 5 is out of range (2, 3 or 4)"),
    ({"super": 1}, "super 1 is out of range (2, 3 or 4)"),
    ({"sub": 10 ** 30}, "sub 1000000000000000000000000000000 is out of range (2, 3 or 4)"),
    ({"super": 2.0}, "super 2.0 is not a whole number"),
    ({"super": True}, "super True is not a whole number"),
    ({"sub": "2"}, "sub '2' is not a whole number"),
    ({"super": 2, "sub": 3}, "super 2 and sub 3 exclude each other"),
    ({"matrix": np.eye(3)}, "matrix is used for centring X only, and the centring is 'P'"),
    (dict(X, matrix=[[1, 0, 0], [0, 1, 0], [0, 0, 0]]),
     "matrix [[1, 0, 0], [0, 1, 0], [0, 0, 0]] is singular: its determinant 0.0 is below 0.001 "
     "in magnitude"),
    (dict(X, matrix=[[1, 0, 0], [0, 1, 0], [0, 0, 0.0009]]),
     "matrix [[1, 0, 0], [0, 1, 0], [0, 0, 0.0009]] is singular: its determinant "
     "0.0008999999845400453 is below 0.001 in magnitude"),
    (dict(X, matrix=[[1, 2], [3, 4]]),
     "matrix: 3 x 3 numbers expected (row i: new axis i), got [[1, 2], [3, 4]]"),
    (dict(X, matrix="1 0 0 0 1 0 0 0 1"),
     "matrix: 3 x 3 numbers expected (row i: new axis i), got '1 0 0 0 1 0 0 0 1'"),
    (dict(X, matrix=[[1, 0, 0], [0, 1, 0], [0, 0, "x"]]),
     "matrix: 3 x 3 numbers expected (row i: new axis i), got [[1, 0, 0], [0, 1, 0], [0, 0, "
     "'x']]"),
    (dict(X, matrix=[[1, 0, 0], [0, 1, 0], [0, 0, float("nan")]]),
     "matrix element (3, 3) nan is not a finite single-precision number"),
    (dict(X, matrix=[[1, 0, 0], [0, 1e39, 0], [0, 0, 1]]),
     "matrix element (2, 2) 1e+39 is not a finite single-precision number"),
    ({"su": [1, 2, 3]},
     "su: six numbers a, b, c, alpha, beta, gamma (0 or more) expected, got [1, 2, 3]"),
    ({"su": [0.1, 0.1, 0.1, 1, 1, -1]},
     "su: six numbers a, b, c, alpha, beta, gamma (0 or more) expected, got [0.1, 0.1, 0.1, 1, "
     "1, -1]"),
    ({"su": "0.1"},
     "su: six numbers a, b, c, alpha, beta, gamma (0 or more) expected, got '0.1'"),
    ({"screening": [1]}, "screening: a dict of su_k, su_floor, assume_su, stability_samples, "
                         "prereduce expected, got [1]"),
    ({"screening": {"sigma": 3}}, "screening: 'sigma' is not one of su_k, su_floor, assume_su, "
                                  "stability_samples, prereduce"),
    ({"screening": {"su_k": 101}}, "su_k 101 is out of range (0 to 100)"),
    ({"screening": {"su_floor": 2}}, "su_floor 2 is out of range (0 to 1 degree)"),
    ({"screening": {"stability_samples": -1}},
     "stability_samples -1 is out of range (0 to 100000)"),
    ({"screening": {"prereduce": 1}}, "prereduce 1 is not True or False"),
    ({"screening": {"assume_su": [0.1] * 5}},
     "assume_su: six numbers a, b, c, alpha, beta, gamma (0 or more) expected, got [0.1, 0.1, "
     "0.1, 0.1, 0.1]"),
])
def test_wrong_settings_are_value_errors_naming_the_value(keywords, message):
    keywords = dict(keywords)
    centring = keywords.pop("centring", "P")
    with pytest.raises(ValueError) as raised:
        durnix.analyse(C2C, centring, **keywords)
    assert str(raised.value) == message


def test_the_limits_themselves_are_accepted():
    for keywords in ({"criterion": 5}, {"criterion": 0.01}, {"error": 0}, {"error": 1},
                     {"super": np.int64(4)}, {"sub": 2},
                     {"matrix": [[-1, 0, 0], [0, 1, 0], [0, 0, 1]]}):
        centring = "X" if "matrix" in keywords else "P"
        analysed = durnix.analyse(C2C, centring, **keywords)
        first = analysed[0] if isinstance(analysed, list) else analysed
        assert first.error is None and first.results


def test_the_attributes_of_an_analysis():
    analysis = durnix.analyse(C2C, "C")
    assert analysis.id == "" and analysis.place == ""
    assert analysis.schema == 1
    assert analysis.stored_matrix is None and analysis.determinant_class is None
    assert analysis.stored_transform is None
    assert analysis.input.centring == "C" and analysis.input.su is None
    assert analysis.input.user_matrix is None
    assert analysis.reduced.cell.dtype == np.float32 and analysis.reduced.cell.shape == (6,)
    assert analysis.reduced.matrix.shape == (3, 3)
    (result,) = analysis.results
    assert (result.system, result.code, result.centring, result.bravais, result.verdict) == (
        "trigonal", "h", "R", "hR", "metric")
    assert isinstance(result.fom, np.float32) and isinstance(result.volume, np.float32)
    assert result.matrix.tolist() == [[-0.5, 0.5, 0], [0, -1, 0], [1, 0, 3]]
    # The inverse is the matrix's inverse.
    assert np.allclose(result.inverse @ result.matrix, np.eye(3), atol=1e-6)
    assert [a.direct.tolist() for a in analysis.axes] == [[0, 1, 0], [1, 1, 0], [1, 0, 0]]
    assert analysis.axes[0].reciprocal.dtype == np.int32
    assert analysis.error is None and analysis.skipped is None
    with pytest.raises(AttributeError, match="no attribute 'nonsense'"):
        analysis.nonsense


def test_readable_reprs():
    analysis = durnix.analyse(C2C, "C")
    assert repr(analysis) == (
        "Analysis(C [11.432, 6.603, 10.259, 90, 111.88, 90] -> hR metric fom=0.06852957)")
    assert repr(analysis.results[0]) == (
        "Result(trigonal hR [6.600951, 6.603, 28.560047, 90, 89.9349, 120.01027] metric "
        "fom=0.06852957)")
    assert repr(analysis.axes[0]) == "Axis([0 1 0] (1 -2 0) deviation=0.06413735 length=6.600757)"
    assert repr(analysis.input) == "Input(C [11.432, 6.603, 10.259, 90, 111.88, 90])"
    assert repr(analysis.reduced) == (
        "Reduced(P [6.6007576, 6.6007576, 10.252316, 90.0635, 108.71622, 119.98482] "
        "volume=359.27823)")
    stopped = durnix.analyse([10, 10, 10, 150, 150, 150])
    assert repr(stopped) == (
        "Analysis(P [10, 10, 10, 150, 150, 150]; error: impossible cell: the volume is "
        "imaginary)")


def test_analyses_cannot_be_changed():
    analysis = durnix.analyse(C2C, "C")
    result = analysis.results[0]
    for target, name in ((analysis, "error"), (analysis, "results"), (analysis, "new"),
                         (result, "fom"), (analysis.input, "cell"), (analysis.axes[0], "length")):
        with pytest.raises(AttributeError, match="read-only"):
            setattr(target, name, None)
    with pytest.raises(ValueError, match="read-only"):
        result.cell[0] = 1
    with pytest.raises(ValueError, match="read-only"):
        analysis.reduced.matrix[0, 0] = 1
    record = analysis.to_dict()
    record["results"].clear()
    assert analysis.to_dict()["results"] and len(analysis.results) == 1
    with pytest.raises(TypeError, match="come from durnix.analyse"):
        durnix.Analysis()


def test_levels_first_stops_after_the_first_result():
    cell = [7.6, 7.6, 7.8, 90, 90, 90]
    everything = durnix.analyse(cell, criterion=3, error=0)
    first = durnix.analyse(cell, criterion=3, error=0, levels="first")
    assert len(everything.results) > 1
    assert [r.to_dict() for r in first.results] == [everything.results[0].to_dict()]


def test_a_cell_loop_gives_one_analysis_a_stored_matrix():
    analyses = durnix.analyse(C2C, "C", sub=2)
    assert [a.stored_matrix for a in analyses] == list(range(1, 9))
    assert [a.determinant_class for a in analyses] == [1] + [2] * 7
    assert analyses[0].stored_transform.tolist() == np.eye(3).tolist()
    assert abs(np.linalg.det(analyses[1].stored_transform) - 0.5) < 1e-6


def test_the_version_is_the_programs():
    done = subprocess.run([BATCH, "--version"], capture_output=True, text=True, check=True)
    assert done.stdout.strip() == f"durnix-batch {durnix.__version__}"


PUBLIC = [durnix, durnix.analyse, durnix.analyse_many, durnix.analyse_file, durnix.read,
          durnix.Analysis, durnix.Result, durnix.Axis, durnix.Input, durnix.Reduced,
          durnix.Record, durnix.AnalysisTable, durnix.AnalysisTable.to_frame,
          durnix.Analysis.to_dict]


@pytest.mark.parametrize("target", PUBLIC, ids=lambda t: getattr(t, "__name__", str(t)))
def test_every_public_name_is_documented(target):
    assert target.__doc__ and len(target.__doc__.strip()) > 20


def test_help_shows_the_arguments():
    import pydoc
    text = pydoc.render_doc(durnix.analyse, renderer=pydoc.plaintext)
    for word in ("cell", "centring", "criterion", "levels", "super", "matrix", "ValueError"):
        assert word in text


def test_the_type_stubs_name_what_the_package_has():
    """Every public function and class of the package is in the stubs, with every public
    attribute and method it has."""
    import ast
    from pathlib import Path
    stubs = ast.parse((Path(durnix.__file__).parent / "__init__.pyi").read_text())
    declared = {}
    for node in stubs.body:
        if isinstance(node, ast.ClassDef):
            declared[node.name] = {n.name for n in node.body
                                   if isinstance(n, ast.FunctionDef) and not n.name.startswith("_")}
        elif isinstance(node, ast.FunctionDef):
            declared[node.name] = None
    for name in durnix.__all__:
        if name == "__version__":
            continue
        assert name in declared, name
        target = getattr(durnix, name)
        if isinstance(target, type):
            public = {n for n in dir(target) if not n.startswith("_")}
            assert public == declared[name], name
    assert (Path(durnix.__file__).parent / "py.typed").exists()


def test_fields_beyond_the_typed_attributes_are_attributes_too():
    analysis = durnix.analyse(C2C, "C")
    record = analysis.to_dict()
    result = analysis.results[0]
    extra = [name for name in record if not hasattr(durnix.Analysis, name)]
    for name in extra:
        assert getattr(analysis, name) == record[name]
    for name in record["results"][0]:
        assert name in dir(result)
        if not hasattr(durnix.Result, name):
            assert getattr(result, name) == record["results"][0][name]
    with pytest.raises(AttributeError, match="no attribute 'nonsense'"):
        result.nonsense


def test_an_analysis_pickles_as_its_record():
    import pickle
    analysis = durnix.analyse(C2C, "C")
    copy = pickle.loads(pickle.dumps(analysis))
    assert copy == analysis and repr(copy) == repr(analysis)
    assert_identical(copy.to_dict(), analysis.to_dict())

"""Analysis and its parts: read-only views of the JSON Lines record that the formats layer
writes for an analysed cell, the record the batch program writes for the same cell.

The record is written (in C++) and parsed when first used; the attributes are its fields,
numbers as numpy float32 (the single-precision values the texts stand for) and matrices as
numpy arrays, never writeable.
"""

from __future__ import annotations

import copy
import json

import numpy as np

_loads = json.loads


def _numbers(values, dtype=np.float32):
    """A read-only numpy array of JSON numbers."""
    array = np.array(values, dtype=dtype)
    array.flags.writeable = False
    return array


def _text(value: float) -> str:
    return repr(float(value)).removesuffix(".0")


def _cell_text(cell) -> str:
    return "[" + ", ".join(_text(v) for v in cell) + "]"


class _View:
    """A read-only view of one object of a record."""

    __slots__ = ("_data",)

    def __init__(self, data: dict) -> None:
        object.__setattr__(self, "_data", data)

    def __setattr__(self, name, value):
        raise AttributeError(f"{type(self).__name__}.{name} is read-only")

    def __delattr__(self, name):
        raise AttributeError(f"{type(self).__name__}.{name} is read-only")

    def to_dict(self) -> dict:
        """The object of the JSON record (a copy)."""
        return copy.deepcopy(self._data)

    def __getattr__(self, name):
        # The fields the record has beyond the typed attributes (those of the screening), as
        # their JSON values.
        if not name.startswith("_") and name in self._data:
            return copy.deepcopy(self._data[name])
        raise AttributeError(f"{type(self).__name__!r} object has no attribute {name!r}")

    def __dir__(self):
        return sorted(set(object.__dir__(self)) | set(self._data))

    def __eq__(self, other):
        return type(other) is type(self) and other._data == self._data

    __hash__ = None


class Input(_View):
    """The cell as given: its six parameters, their standard uncertainties, the centring and,
    for centring X, the user matrix."""

    __slots__ = ()

    @property
    def cell(self) -> np.ndarray:
        """a, b, c (Angstrom), alpha, beta, gamma (degrees) as analysed: float32 (6,)."""
        return _numbers(self._data["cell"])

    @property
    def su(self):
        """The six standard uncertainties (NaN where a value has none), or None when none
        has: float32 (6,)."""
        su = self._data["su"]
        return None if su is None else _numbers([np.nan if v is None else v for v in su])

    @property
    def centring(self) -> str:
        """The centring letter: P, A, B, C, I, F, R or X."""
        return self._data["centring"]

    @property
    def user_matrix(self):
        """For centring X the user matrix (row i: new axis i in terms of the input axes),
        float32 (3, 3); else None."""
        matrix = self._data.get("user_matrix")
        return None if matrix is None else _numbers(matrix)

    def __repr__(self) -> str:
        return f"Input({self._data['centring']} {_cell_text(self._data['cell'])})"


class Reduced(_View):
    """The primitive, Krivy-Gruber reduced cell and the matrix from the input axes."""

    __slots__ = ()

    @property
    def cell(self) -> np.ndarray:
        """The reduced cell: float32 (6,)."""
        return _numbers(self._data["cell"])

    @property
    def volume(self) -> np.float32:
        """Its volume (Angstrom^3)."""
        return np.float32(self._data["volume"])

    @property
    def matrix(self) -> np.ndarray:
        """The reduced axes in terms of the input axes (rows): float32 (3, 3)."""
        return _numbers(self._data["matrix"])

    def __repr__(self) -> str:
        return (f"Reduced(P {_cell_text(self._data['cell'])} "
                f"volume={_text(self._data['volume'])})")


class Axis(_View):
    """A two-fold axis: a direct lattice row and the reciprocal row that coincides with it
    within the criterion."""

    __slots__ = ()

    @property
    def direct(self) -> np.ndarray:
        """The direct row [u v w]: int32 (3,)."""
        return _numbers(self._data["direct"], np.int32)

    @property
    def reciprocal(self) -> np.ndarray:
        """The reciprocal row (h k l): int32 (3,)."""
        return _numbers(self._data["reciprocal"], np.int32)

    @property
    def deviation(self) -> np.float32:
        """The angle between the two rows (degrees)."""
        return np.float32(self._data["deviation"])

    @property
    def length(self) -> np.float32:
        """The length of the direct row (Angstrom)."""
        return np.float32(self._data["length"])

    def __repr__(self) -> str:
        d = self._data
        return (f"Axis([{' '.join(_text(v) for v in d['direct'])}] "
                f"({' '.join(_text(v) for v in d['reciprocal'])}) "
                f"deviation={_text(d['deviation'])} length={_text(d['length'])})")


class Result(_View):
    """One result of the descent: a crystal system, its conventional cell and how well the
    cell fits it."""

    __slots__ = ()

    @property
    def system(self) -> str:
        """The crystal system: triclinic, monoclinic, orthorhombic, tetragonal, trigonal,
        hexagonal or cubic."""
        return self._data["system"]

    @property
    def code(self) -> str:
        """The system's letter in the Bravais symbol: a, m, o, t, h or c."""
        return self._data["code"]

    @property
    def centring(self) -> str:
        """The conventional cell's centring: P, A, B, C, I, F or R."""
        return self._data["centring"]

    @property
    def bravais(self) -> str:
        """The Bravais symbol: mC, oI, hR, ..."""
        return self._data["bravais"]

    @property
    def cell(self) -> np.ndarray:
        """The conventional cell: float32 (6,)."""
        return _numbers(self._data["cell"])

    @property
    def volume(self) -> np.float32:
        """Its volume (Angstrom^3)."""
        return np.float32(self._data["volume"])

    @property
    def matrix(self) -> np.ndarray:
        """The conventional axes in terms of the input axes (row i: new axis i): float32
        (3, 3)."""
        return _numbers(self._data["matrix"])

    @property
    def inverse(self) -> np.ndarray:
        """The matrix's inverse by rows; its transpose turns fractional coordinates of the
        input cell into those of the conventional cell: float32 (3, 3)."""
        return _numbers(self._data["inverse"])

    @property
    def fom(self) -> np.float32:
        """The figure of merit: the largest deviation of the axes in use (degrees)."""
        return np.float32(self._data["fom"])

    @property
    def verdict(self) -> str:
        """metric: the figure of merit is within the experimental error; pseudo: only within
        the 2-axis criterion."""
        return self._data["verdict"]

    @property
    def setting(self):
        """standard: the conventional cell as the analysis gives it; input: the same result in
        the input's own axes (Result.input_setting). None without the screening."""
        return self._data.get("setting")

    @property
    def ideal(self):
        """The conventional cell recomputed in double precision from the input cell, its
        system's constraints imposed (equal edges their mean, angles 90 or 120 degrees):
        float64 (6,); None without the screening."""
        ideal = self._data.get("ideal")
        if ideal is None:
            return None
        return _numbers([ideal[k] for k in ("a", "b", "c", "alpha", "beta", "gamma")],
                        np.float64)

    @property
    def input_setting(self):
        """Where the input already is a conventional cell of this result's lattice, the same
        result in the input's own axes (a Result whose matrix is the identity or the signed
        permutation nearest to it, setting "input"); else None."""
        twin = self._data.get("input_setting")
        return None if twin is None else Result(twin)

    def __repr__(self) -> str:
        d = self._data
        return (f"Result({d['system']} {d['bravais']} {_cell_text(d['cell'])} {d['verdict']} "
                f"fom={_text(d['fom'])})")


class Analysis:
    """The analysis of one cell (in a super-cell or sub-cell search: through one stored
    matrix). Its attributes are the fields of the batch program's JSON Lines record, named as
    it names them; ``to_dict()`` is that record. Fields that the record gains later are
    attributes too (their JSON values)."""

    __slots__ = ("_handle", "_text", "_record")

    def __init__(self, *args, **kwargs) -> None:
        raise TypeError("Analysis objects come from durnix.analyse and durnix.analyse_file")

    @classmethod
    def _of(cls, handle=None, text=None) -> "Analysis":
        analysis = object.__new__(cls)
        object.__setattr__(analysis, "_handle", handle)
        object.__setattr__(analysis, "_text", text)
        object.__setattr__(analysis, "_record", None)
        return analysis

    def __reduce__(self):
        # Pickled (for multiprocessing, caches) as its record's text.
        return (_analysis_of_text, (self._json(),))

    def __setattr__(self, name, value):
        raise AttributeError(f"Analysis.{name} is read-only")

    def __delattr__(self, name):
        raise AttributeError(f"Analysis.{name} is read-only")

    def _json(self) -> str:
        if self._text is None:
            object.__setattr__(self, "_text", self._handle.json())
            object.__setattr__(self, "_handle", None)
        return self._text

    def _fields(self) -> dict:
        if self._record is None:
            object.__setattr__(self, "_record", _loads(self._json()))
        return self._record

    def to_dict(self) -> dict:
        """The JSON Lines record of the analysis, as the batch program writes it for the same
        cell and settings (a new dict each call)."""
        return _loads(self._json())

    def to_json(self) -> str:
        """The record as its JSON text (one line, without the line end)."""
        return self._json().rstrip("\n")

    @property
    def schema(self) -> int:
        """The version of the record's layout (1)."""
        return self._fields()["schema"]

    @property
    def id(self) -> str:
        """The record's id: its id in the file, else its place; empty for a cell given in
        Python."""
        return self._fields()["id"]

    @property
    def place(self) -> str:
        """file:line of the record; empty for a cell given in Python."""
        return self._fields()["place"]

    @property
    def stored_matrix(self):
        """In a super-cell or sub-cell search the stored matrix's position in the loop
        (1, 2, ...); else None."""
        return self._fields().get("stored_matrix")

    @property
    def determinant_class(self):
        """In a cell loop the stored matrix's determinant (super-cells) or 1/determinant
        (sub-cells); else None."""
        return self._fields().get("determinant_class")

    @property
    def stored_transform(self):
        """In a cell loop the stored matrix by rows (float32 (3, 3)); else None."""
        matrix = self._fields().get("stored_transform")
        return None if matrix is None else _numbers(matrix)

    @property
    def input(self):
        """The cell as given (Input), or None when no cell could be read."""
        given = self._fields()["input"]
        return None if given is None else Input(given)

    @property
    def reduced(self):
        """The reduced cell (Reduced), or None without a reduction."""
        reduced = self._fields()["reduced"]
        return None if reduced is None else Reduced(reduced)

    @property
    def axes(self) -> tuple:
        """Every two-fold axis found: a tuple of Axis."""
        return tuple(Axis(axis) for axis in self._fields()["axes"])

    @property
    def results(self) -> tuple:
        """The descent, from the highest symmetry down: a tuple of Result (with
        levels="first" the first only)."""
        return tuple(Result(result) for result in self._fields()["results"])

    @property
    def error(self):
        """Why the cell has no (further) result, else None."""
        return self._fields()["error"]

    @property
    def skipped(self):
        """Why a record of a file holds no cell to analyse, else None."""
        return self._fields()["skipped"]

    def __getattr__(self, name):
        if not name.startswith("_"):
            fields = self._fields()
            if name in fields:
                return copy.deepcopy(fields[name])
        raise AttributeError(f"'Analysis' object has no attribute {name!r}")

    def __dir__(self):
        return sorted(set(object.__dir__(self)) | set(self._fields()))

    def __eq__(self, other):
        return type(other) is Analysis and other._fields() == self._fields()

    __hash__ = None

    def __repr__(self) -> str:
        d = self._fields()
        text = "Analysis("
        if d["id"] or d["place"]:
            text += f"{d['id']}: "
        if d.get("stored_matrix") is not None:
            text += f"stored matrix {d['stored_matrix']}: "
        given = d["input"]
        text += "no cell" if given is None else f"{given['centring']} {_cell_text(given['cell'])}"
        for k, r in enumerate(d["results"]):
            text += (" -> " if k == 0 else ", ") + f"{r['bravais']} {r['verdict']} fom={_text(r['fom'])}"
        if d["error"]:
            text += f"; error: {d['error']}"
        if d["skipped"]:
            text += f"; skipped: {d['skipped']}"
        return text + ")"


def _analysis_of_text(text: str) -> Analysis:
    return Analysis._of(text=text)


def analyses_of(handle, loop: bool):
    """The Analysis of a record outside a cell loop (written when first used), or the list of
    them, one a stored matrix, in a loop."""
    if not loop:
        return Analysis._of(handle=handle)
    # The objects are separated by line ends; a text inside one never holds a raw line end.
    return [Analysis._of(text=line) for line in handle.json().split("\n") if line]

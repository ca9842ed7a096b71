"""Durnix: the metrical symmetry of a crystal lattice from its cell and centring.

Durnix makes the cell primitive, reduces it (Krivy-Gruber), finds the lattice's two-fold
axes and names the crystal system, the conventional cell, the transformation from the input
axes and how well the cell fits ("metric" or "pseudo"), descending to lower symmetry when the
fit is poor: the analysis of the programs ``durnix`` and ``durnix-batch``.

- :func:`analyse` analyses one cell into an :class:`Analysis`;
- :func:`analyse_many` analyses an (n, 6) array or a DataFrame of cells on C++ threads into
  an :class:`AnalysisTable` of columns (``.to_frame()`` gives a pandas DataFrame);
- :func:`read` gives the :class:`Record` objects of a CIF, mmCIF, PDB, SHELX, table or Durnix
  data file, and :func:`analyse_file` their analyses.

The attributes of :class:`Analysis` and its parts are named as the fields of the batch
program's JSON Lines records, and ``Analysis.to_dict()`` is that record. The numbers are the
single-precision values of the analysis (numpy float32); in ``to_dict()`` they are as the
JSON text writes them, the shortest decimals that read back to the same single-precision
values.

Wrong input (not six numbers, a value that is not finite, an unknown centring letter, a
singular matrix, a criterion above 5 degrees) raises ValueError naming the value; a cell whose
analysis stops (an impossible cell, the reduction guard, a degenerate cell) gives an Analysis
whose ``error`` says why.
"""

from __future__ import annotations

import gzip
import os
from typing import Any, Iterator, Optional, Sequence, Union

import numpy as np

from . import _durnix
from ._analysis import Analysis, Axis, Input, Reduced, Result, analyses_of
from ._durnix import Record

__version__: str = _durnix.__version__

__all__ = [
    "Analysis",
    "AnalysisTable",
    "Axis",
    "Input",
    "Record",
    "Reduced",
    "Result",
    "analyse",
    "analyse_file",
    "analyse_many",
    "read",
    "__version__",
]

_PARAMETERS = ("a", "b", "c", "alpha", "beta", "gamma")
_analyse = _durnix.analyse


def analyse(cell, centring="P", *, criterion=1.0, error=0.1, levels="all", super=None,
            sub=None, matrix=None, su=None, screening=None):
    """Analyses one cell: its metrical symmetry, from the highest down.

    cell
        Six numbers a, b, c (Angstrom), alpha, beta, gamma (degrees): a sequence, a numpy
        array, or an object with attributes ``a b c alpha beta gamma`` (a gemmi ``UnitCell``,
        a pandas row). Held in single precision, as the programs hold them.
    centring
        The lattice symbol: P, A, B, C, I, F, R or X (either case). R is the rhombohedral
        lattice in the obverse setting on hexagonal axes (on rhombohedral axes give P); X
        means the cell is transformed by ``matrix`` first.
    criterion
        The 2-axis criterion in degrees (0.01 to 5): direct and reciprocal rows
        closer than this are a two-fold axis.
    error
        The experimental error in degrees (0 to 1): a result whose figure of merit is within
        it is "metric", else "pseudo".
    levels
        "all": the whole descent to lower symmetry (every CONTINUE answered yes); "first":
        the first result only; "metric": the descent down to its first "metric" result (all
        of it when none is), as the batch program's ``--levels metric``.
    super, sub
        2, 3 or 4: a super-cell (sub-cell) search through every stored matrix of determinant
        (1/determinant) up to it. Then the result is a list of Analysis, one a stored matrix,
        as the batch program writes one record a stored matrix.
    matrix
        For centring X: the 3 x 3 user matrix, row i the new axis i in terms of the input
        axes (default the identity); its determinant must be at least 0.001 in magnitude.
    su
        The six standard uncertainties of the cell (NaN where a value has none), for the
        screening fields of the record.
    screening
        The screening's settings, as the batch program's options: a dict of ``su_k`` (an axis
        fits within its s.u.s when its deviation is at most k sigma; 0 to 100, default 3),
        ``su_floor`` (degrees, 0 to 1, default 0.01), ``assume_su`` (six s.u.s for a cell
        without any), ``stability_samples`` (0 to 100000 perturbed copies) and ``prereduce``
        (reduce in double precision first).

    Returns an :class:`Analysis` (a list of them with ``super`` or ``sub``). Raises
    ValueError for wrong input; a cell whose analysis stops gives an Analysis whose
    ``error`` says why.

    >>> import durnix
    >>> a = durnix.analyse([5, 5, 5, 60, 60, 60])
    >>> a.results[0].bravais, a.results[0].verdict
    ('cF', 'metric')
    """
    handle = _analyse(cell, centring, criterion, error, levels, super, sub, matrix, su,
                      screening)
    if super is None and sub is None:
        return Analysis._of(handle=handle)
    return analyses_of(handle, True)


class AnalysisTable:
    """The analyses of many cells as columns: one row a cell with its first result
    (levels="first") or one row a result (levels="all"), as the batch program's CSV rows.

    Columns (numpy arrays, ``table["fom"]``): ``cell`` (the input row), ``stored_matrix`` and
    ``determinant_class`` (in a cell loop), ``input_a`` .. ``input_gamma``,
    ``input_centring``, ``reduced_a`` .. ``reduced_gamma``, ``reduced_volume``, ``level``
    (1, 2, ...; 0 for a row without result), ``system``, ``code``, ``centring``, ``bravais``,
    ``a`` .. ``gamma``, ``volume``, ``m11`` .. ``m33`` (the matrix from the input axes to the
    conventional axes, by rows), ``fom``, ``verdict`` and ``error`` (why the cell has no
    (further) result; None when it has). Numbers are float32, NaN where a row has none; texts
    are object arrays, None where a row has none. ``to_frame()`` makes a pandas DataFrame
    with categorical text columns.

    With the screening (see :func:`analyse_many`) the columns of the batch program's CSV
    rows follow: ``su_a`` .. ``su_gamma`` after ``input_gamma`` (float32, NaN where none),
    and after ``error`` ``reported`` (the symbol given), ``reported_source``,
    ``reported_number`` (0 where unknown), ``reported_system``, ``reported_lattice``,
    ``lattice`` (the result's setting-free Bravais type), ``fom_z``, ``metric_su`` (True,
    False or None), ``comparison_criterion``, ``comparison_error``, ``comparison_su``,
    ``flag``, ``criterion_margin``, ``verdict_margin``, ``reduction_margin``,
    ``stability_flags`` (joined by ";"), ``same_lattice``, ``same_verdict``, ``same_setting``
    and ``warnings`` (joined by ";"), then each result's settings: ``ideal_a`` ..
    ``ideal_gamma`` (its conventional cell with its system's constraints imposed) and, where
    the input cell already is a conventional cell of the result's lattice, the result in the
    input's own axes: ``input_setting_centring``, ``input_setting_a`` .. ``input_setting_gamma``,
    ``input_setting_m11`` .. ``input_setting_m33`` (the relabelling of the input axes, by rows)
    and ``input_setting_ideal_a`` .. ``input_setting_ideal_gamma``. Their numbers are float64,
    NaN where a row has none (the settings' where the row has no result or no input setting).
    """

    _TEXT = ("input_centring", "system", "code", "centring", "bravais", "verdict", "error",
             "reported", "reported_source", "reported_system", "reported_lattice", "lattice",
             "comparison_criterion", "comparison_error", "comparison_su", "flag",
             "stability_flags", "warnings", "input_setting_centring")

    def __init__(self, raw: dict, index: Any = None) -> None:
        self._columns = raw["columns"]
        self._categories = raw["categories"]
        self._loop = raw["loop"]
        self._index = index
        if "groups" in raw:
            self._add_groups(raw["groups"], raw["symbols"])
        codes = self._columns["system"]
        # "code" and "bravais" follow from the system and the centring.
        letters = ["a", "m", "o", "t", "h", "c"]
        by_system = np.array([letters.index(x) for x in self._categories["code"]], np.int8)
        self._code_codes = np.where(codes >= 0, by_system[np.maximum(codes, 0)], -1).astype(
            np.int8)
        self._categories = dict(self._categories, code=letters)
        centrings = self._categories["centring"]
        self._bravais_categories = [x + y for x in letters for y in centrings]
        centring_codes = self._columns["centring"]
        self._bravais_codes = np.where(
            codes >= 0, self._code_codes.astype(np.int32) * len(centrings) + centring_codes,
            -1).astype(np.int32)

    def _add_groups(self, groups: dict, symbols: list) -> None:
        """The reported group's columns, from each symbol's group by the cells' codes."""
        codes = self._columns["reported"]
        known = codes >= 0

        def by_symbol(values, dtype, none):
            table = np.array(list(values) + [none], dtype=dtype)
            return table[np.where(known, codes, len(values))]

        columns = {}
        for name, values in self._columns.items():
            columns[name] = values
            if name == "reported":
                columns["reported_source"] = np.where(known, 0, -1).astype(np.int8)
                columns["reported_number"] = by_symbol(groups["number"], np.int16, 0)
                columns["reported_system"] = by_symbol(groups["system"], np.int8, -1)
                columns["reported_lattice"] = by_symbol(groups["lattice"], np.int8, -1)
        self._columns = columns
        self._categories = dict(self._categories, reported=list(symbols),
                                reported_source=[groups["source"]])

    @property
    def names(self) -> list:
        """The column names in order."""
        names = list(self._columns)
        names.insert(names.index("centring") + 1, "bravais")
        names.insert(names.index("system") + 1, "code")
        return names

    def __len__(self) -> int:
        return len(self._columns["cell"])

    def _codes(self, name: str):
        if name == "code":
            return self._code_codes, self._categories["code"]
        if name == "bravais":
            return self._bravais_codes, self._bravais_categories
        return self._columns[name], self._categories[name]

    def __getitem__(self, name: str) -> np.ndarray:
        if name in self._TEXT:
            codes, categories = self._codes(name)
            texts = np.array([None] + [c if c else None for c in categories], dtype=object)
            return texts[codes.astype(np.int64) + 1]
        if name == "metric_su":
            values = np.array([None, False, True], dtype=object)
            return values[self._columns[name].astype(np.int64) + 1]
        return self._columns[name]

    def __contains__(self, name: str) -> bool:
        return name in self.names

    def __repr__(self) -> str:
        return f"<durnix.AnalysisTable: {len(self)} rows, {len(self.names)} columns>"

    def to_frame(self):
        """The columns as a pandas DataFrame: texts as categoricals, ``level`` (and in a
        loop ``stored_matrix`` and ``determinant_class``) as nullable integers, NA where a row
        has none. With a DataFrame as input its index is kept (repeated for the rows of one
        cell)."""
        import pandas as pd

        data = {}
        for name in self.names:
            if name in self._TEXT:
                codes, categories = self._codes(name)
                codes = codes.astype(np.int64)
                if name in ("error", "stability_flags"):
                    codes = np.where(codes == 0, -1, codes)
                values = pd.Categorical.from_codes(
                    codes, categories=[c if c else "(none)" for c in categories])
                if name in ("bravais", "error", "stability_flags"):
                    values = values.remove_unused_categories()
                data[name] = values
            elif name in ("level", "stored_matrix", "determinant_class", "reported_number"):
                values = self._columns[name]
                data[name] = pd.arrays.IntegerArray(values.astype(np.int16), values == 0)
            elif name == "metric_su":
                values = self._columns[name]
                data[name] = pd.arrays.BooleanArray(values == 1, values < 0)
            else:
                data[name] = self._columns[name]
        index = None
        if self._index is not None:
            index = self._index.take(self._columns["cell"])
        return pd.DataFrame(data, index=index)


def _cells_array(cells):
    """An (n, 6) float64 array from an array, a sequence of cells or a DataFrame."""
    index = None
    frame_centrings = None
    if hasattr(cells, "columns") and hasattr(cells, "index"):
        missing = [p for p in _PARAMETERS if p not in cells.columns]
        if missing:
            raise ValueError(
                "cells: a DataFrame with columns a b c alpha beta gamma expected, missing "
                + " ".join(missing))
        index = cells.index
        for name in ("centring", "lattice"):
            if name in cells.columns:
                frame_centrings = cells[name].to_numpy(dtype=object)
                break
        values = cells[list(_PARAMETERS)]
    else:
        values = cells
    try:
        array = np.asarray(values, dtype=np.float64)
    except (TypeError, ValueError) as failure:
        raise ValueError(f"cells: an (n, 6) array of numbers expected ({failure})") from None
    if array.ndim != 2 or array.shape[1] != 6:
        raise ValueError(
            f"cells: an (n, 6) array of numbers expected, got shape {array.shape}")
    return np.ascontiguousarray(array), index, frame_centrings


def analyse_many(cells, centrings=None, *, threads=None, levels="first", criterion=1.0,
                 error=0.1, super=None, sub=None, matrix=None, screening=None, su=None,
                 reported=None) -> AnalysisTable:
    """Analyses many cells on C++ threads (the GIL released) into columns.

    cells
        An (n, 6) array of a, b, c, alpha, beta, gamma, a sequence of such rows, or a pandas
        DataFrame with columns ``a b c alpha beta gamma`` (others are ignored).
    centrings
        One lattice symbol for every cell, or one a cell (a sequence, array or Series of
        letters). By default the DataFrame's ``centring`` (or ``lattice``) column when it has
        one, else P.
    threads
        The analysing threads: None for every core.
    levels, criterion, error, super, sub, matrix
        As for :func:`analyse`; ``matrix`` transforms the cells of centring X. ``levels``
        defaults to "first": one row a cell.
    screening
        None (the default): the screening columns only with ``su`` or ``reported`` (or their
        DataFrame columns); False: never; True: always, with the default settings; a dict:
        always, with those settings (as for :func:`analyse`; ``prereduce`` also changes the
        analysis). The screening costs time: without it the columns are only the analysis's.
    su
        The standard uncertainties: an (n, 6) array in the order of the cells' parameters,
        NaN where a value has none. By default the DataFrame's columns ``su_a`` ..
        ``su_gamma`` when it has them.
    reported
        The space group each cell's record states, for the comparison: one symbol for all
        cells or one a cell (Hermann-Mauguin, Hall or a number; None or "" where none). By
        default the DataFrame's ``space_group`` (or ``reported``) column when it has one.

    Returns an :class:`AnalysisTable`. A cell that cannot be analysed (a value that is not
    finite, an unknown centring letter, an impossible cell, ...) gives a row whose
    ``error`` says why; only wrong arguments for the whole call raise ValueError.
    """
    array, index, frame_centrings = _cells_array(cells)
    if hasattr(cells, "columns") and hasattr(cells, "index"):
        if su is None and all(f"su_{p}" in cells.columns for p in _PARAMETERS):
            su = cells[[f"su_{p}" for p in _PARAMETERS]]
        if reported is None:
            for name in ("space_group", "reported"):
                if name in cells.columns:
                    reported = cells[name]
                    break
    if screening is False:
        screen, settings = False, None
    elif screening is True:
        screen, settings = True, None
    else:
        screen, settings = screening is not None or su is not None or reported is not None, \
            screening
    su_array = None
    if screen and su is not None:
        try:
            su_array = np.ascontiguousarray(np.asarray(su, dtype=np.float64))
        except (TypeError, ValueError) as failure:
            raise ValueError(f"su: an (n, 6) array of numbers expected ({failure})") from None
    codes, symbols = (None, []) if not screen else _symbol_codes(reported, len(array))
    if centrings is None:
        centrings = frame_centrings if frame_centrings is not None else "P"
    if not isinstance(centrings, str):
        if hasattr(centrings, "to_numpy"):
            centrings = centrings.to_numpy(dtype=object)
        try:
            centrings = np.asarray(centrings)
        except (TypeError, ValueError) as failure:
            raise ValueError(f"centrings: one letter or one a cell expected ({failure})") from None
        if centrings.ndim == 0:
            centrings = centrings.reshape(1)
    raw = _durnix.analyse_many(array, centrings, threads, criterion, error, levels, super, sub,
                               matrix, settings, screen, su_array, codes, symbols)
    raw["symbols"] = symbols
    return AnalysisTable(raw, index)


def _symbol_codes(reported, count: int):
    """The cells' space-group symbols as codes (int32, -1 for none) into a list of the
    distinct ones."""
    if reported is None:
        return None, []
    if isinstance(reported, str):
        symbol = reported.strip()
        return np.full(count, 0 if symbol else -1, dtype=np.int32), [symbol] if symbol else []
    if hasattr(reported, "to_numpy"):
        reported = reported.to_numpy(dtype=object)
    values = np.asarray(reported, dtype=object)
    if values.ndim != 1 or len(values) != count:
        raise ValueError(f"reported: one symbol for all cells or one a cell ({count}) expected, "
                         f"got {values.size}")
    codes = np.empty(count, dtype=np.int32)
    found = {}
    for k, value in enumerate(values):
        if value is None or (isinstance(value, float) and np.isnan(value)):
            codes[k] = -1
            continue
        if not isinstance(value, str):
            raise ValueError(f"reported: symbols (str) expected, got {value!r}")
        symbol = value.strip()
        codes[k] = found.setdefault(symbol, len(found)) if symbol else -1
    return codes, list(found)


def _source(path_or_text) -> tuple:
    """("path", path) or ("text", contents), both as bytes, for read and analyse_file."""
    if hasattr(path_or_text, "read"):
        path_or_text = path_or_text.read()
        if isinstance(path_or_text, str):
            path_or_text = path_or_text.encode("utf-8", "surrogateescape")
    if isinstance(path_or_text, (bytes, bytearray, memoryview)):
        contents = bytes(path_or_text)
        if contents[:2] == b"\x1f\x8b":  # gzip data, as the readers take a compressed file
            contents = gzip.decompress(contents)
        return "text", contents
    if isinstance(path_or_text, str) and ("\n" in path_or_text or "\r" in path_or_text):
        return "text", path_or_text.encode("utf-8", "surrogateescape")
    if isinstance(path_or_text, (str, os.PathLike)):
        path = os.fspath(path_or_text)
        # A file that cannot be opened (missing, a directory, no permission) is the caller's
        # error: the OSError that open gives.
        with open(path, "rb"):
            pass
        return "path", os.fsencode(path)
    raise ValueError(
        f"a path, a text of one or more lines or a file object expected, got {path_or_text!r}")


def read(path_or_text, format=None, *, matrix=None) -> Iterator[Record]:
    """The records of a file, through the readers of the batch program.

    path_or_text
        A path (str or os.PathLike; a .gz file is read as its contents), a text holding at
        least one line end, bytes (gzip data decompressed), or a file object (its whole
        contents are read).
    format
        "data" (Durnix data file), "table" (or "csv"), "cif" (or "mmcif"), "pdb", "shelx";
        None: from the file name's extension and the content, as the batch program decides.
    matrix
        The user matrix for cells of centring X (default the identity).

    Yields :class:`Record` objects: the cell, its standard uncertainties, the centring, the
    id and place; a record that cannot be read has kind "read_error", one without a cell
    "skipped", and a file that cannot be read on ends with one of kind "file_error". A path
    that cannot be opened raises OSError.
    """
    kind, value = _source(path_or_text)
    return _durnix.read(kind, value, format, matrix)


def analyse_file(path_or_text, format=None, *, threads=None, levels="all", criterion=1.0,
                 error=0.1, super=None, sub=None, matrix=None, screening=None) -> list:
    """The analyses of every record of a file, as the batch program writes them.

    ``path_or_text`` and ``format`` as for :func:`read`; the other arguments as for
    :func:`analyse_many` (``matrix`` for the records of centring X). Returns a list of
    :class:`Analysis` in the order of the file (in a cell loop one a stored matrix): records
    that cannot be read or analysed give an Analysis whose ``error`` says why, records
    without a cell one whose ``skipped`` does.
    """
    kind, value = _source(path_or_text)
    handles = _durnix.analyse_file(kind, value, format, threads, criterion, error, levels,
                                   super, sub, matrix, screening)
    if super is None and sub is None:
        return [Analysis._of(handle=handle) for handle in handles]
    return [analysis for handle in handles for analysis in analyses_of(handle, True)]

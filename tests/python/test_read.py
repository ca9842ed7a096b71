"""durnix.read: the records of every format the batch program reads, against the batch
program's records of the same files; texts, file objects, forced formats and errors."""

import io

import numpy as np
import pytest

import durnix
from conftest import FIXTURES, f32, run_batch

FIXTURE_FILES = sorted(p.name for p in FIXTURES.iterdir() if p.is_file())


@pytest.mark.parametrize("name", FIXTURE_FILES)
def test_records_are_the_batch_programs(name):
    path = str(FIXTURES / name)
    records = list(durnix.read(path, matrix=np.diag([1.0, 1.0, -1.0])))
    written = run_batch(["--matrix", "1,0,0,0,1,0,0,0,-1", path])
    assert len(records) == len(written) > 0
    for record, json in zip(records, written):
        assert (record.id, record.place) == (json["id"], json["place"])
        if json["input"] is None:
            assert record.cell is None and record.centring is None and record.su is None
            assert record.kind in ("read_error", "skipped", "file_error")
            assert record.message == (json["skipped"] or json["error"])
        else:
            assert record.kind == "cell" and record.message is None
            assert np.array_equal(record.cell, f32(json["input"]["cell"]))
            assert record.centring == json["input"]["centring"]
            su = json["input"]["su"]
            if su is None:
                assert record.su is None
            else:
                assert np.array_equal(record.su, f32(su), equal_nan=True)
            if record.centring == "X":
                assert np.array_equal(record.user_matrix, f32(json["input"]["user_matrix"]))
            else:
                assert record.user_matrix is None


def test_kinds_and_messages_of_a_broken_file():
    kinds = [(r.kind, r.message) for r in durnix.read(FIXTURES / "broken.dat")]
    assert kinds == [
        ("cell", None),
        ("read_error", 'b: "1l.2" is not a number'),
        ("read_error", 'unknown lattice symbol "Q" (P, A, B, C, F, I, R or X)'),
        ("cell", None),
        ("read_error", "the file ends within the cell after 4 of its 7 fields (a, b, c, alpha, "
                       "beta, gamma, lattice symbol)"),
    ]


@pytest.mark.parametrize("make", [
    pytest.param(lambda text: text, id="text"),
    pytest.param(lambda text: text.encode(), id="bytes"),
    pytest.param(io.StringIO, id="text-file"),
    pytest.param(lambda text: io.BytesIO(text.encode()), id="binary-file"),
])
def test_texts_and_file_objects(make):
    text = "id a b c alpha beta gamma centring\nurea 5.565 5.565 4.684 90 90 90 P\n" \
           "c2c 11.432(2) 6.603(1) 10.259(2) 90 111.88(1) 90 C\n"
    records = list(durnix.read(make(text)))
    assert [(r.id, r.place, r.centring) for r in records] == [
        ("urea", "<text>:2", "P"), ("c2c", "<text>:3", "C")]
    assert np.array_equal(records[1].su, f32([0.002, 0.001, 0.002, None, 0.01, None]),
                          equal_nan=True)


def test_a_forced_format():
    text = "5 5 5 60 60 60 P\n"
    (record,) = durnix.read(text, format="data")
    assert record.cell.tolist() == [5, 5, 5, 60, 60, 60]
    (failed,) = durnix.read(text, format="cif")
    assert failed.kind in ("read_error", "file_error")
    assert durnix.analyse_file(text, format="data")[0].results[0].bravais == "cF"


def test_a_text_in_no_format_is_one_file_error():
    (record,) = durnix.read("hello\nworld\n")
    assert record.kind == "file_error"
    assert record.message == "is in no format this program reads (give it with format=)"
    (analysis,) = durnix.analyse_file("hello\nworld\n")
    assert analysis.error == record.message and analysis.input is None


def test_the_iterator_ends_and_stays_ended():
    records = durnix.read(FIXTURES / "centred.res")
    assert iter(records) is records
    assert next(records).id == "Cc test"
    for _ in range(2):
        with pytest.raises(StopIteration):
            next(records)


@pytest.mark.parametrize("source, error", [
    (FIXTURES / "missing.cif", FileNotFoundError),
    (FIXTURES, IsADirectoryError),
    (None, ValueError),
    (42, ValueError),
])
def test_a_path_that_cannot_be_opened_raises(source, error):
    with pytest.raises(error):
        durnix.read(source)
    with pytest.raises(error):
        durnix.analyse_file(source)


def test_an_unknown_format_name_is_a_value_error():
    with pytest.raises(ValueError) as raised:
        durnix.read(FIXTURES / "cells.csv", format="xml")
    assert str(raised.value) == "format 'xml' is not one of data, table, csv, cif, mmcif, pdb, shelx"


def test_analyse_file_settings_and_threads():
    path = FIXTURES / "molecules.cif"
    one = durnix.analyse_file(path, threads=1, levels="first", criterion=2)
    many = durnix.analyse_file(str(path), threads=6, levels="first", criterion=2)
    assert [a.to_dict() for a in one] == [a.to_dict() for a in many]
    assert [a.skipped for a in one] == ["the block holds no cell", None, None, None]
    looped = durnix.analyse_file(path, super=2)
    assert len(looped) == 1 + 3 * 8
    with pytest.raises(ValueError, match="criterion 9 is out of range"):
        durnix.analyse_file(path, criterion=9)


def test_line_separators_inside_an_id_do_not_split_records():
    # U+2028 and U+0085 are line ends to str.splitlines, but not in JSON Lines.
    text = "id,a,b,c,alpha,beta,gamma\n\"x\u2028y\u0085z\",5,5,5,60,60,60\n"
    analyses = durnix.analyse_file(text, super=2)
    assert len(analyses) == 8
    assert all(a.id == "x\u2028y\u0085z" for a in analyses)


def test_compressed_files_and_bytes_read_as_their_contents():
    plain = [(r.id, r.kind, r.cell is None or r.cell.tolist())
             for r in durnix.read(FIXTURES / "molecules.cif")]
    for source in (FIXTURES / "molecules.cif.gz", (FIXTURES / "molecules.cif.gz").read_bytes(),
                   open(FIXTURES / "molecules.cif.gz", "rb")):
        records = list(durnix.read(source))
        assert [(r.id, r.kind, r.cell is None or r.cell.tolist()) for r in records] == plain


def test_bytes_that_are_not_utf8_reach_the_readers_as_they_are():
    text = b"id,a,b,c,alpha,beta,gamma\n\xff\xfe,5,5,5,60,60,60\n"
    (analysis,) = durnix.analyse_file(text)
    # The JSON record replaces the bytes that are not UTF-8 by U+FFFD.
    assert analysis.id == "\ufffd\ufffd" and analysis.results[0].bravais == "cF"

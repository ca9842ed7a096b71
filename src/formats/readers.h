// The readers of the input formats: each turns one file into cell records.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "formats/line_source.h"
#include "formats/record.h"

namespace durnix::formats {

class RecordReader {
 public:
  virtual ~RecordReader() = default;
  // Fills `record` (fresh from CellRecord::reset) with the next record of the file; false at
  // the end of the file. Throws InputError when the file cannot be read on.
  virtual bool next(CellRecord& record) = 0;
  // From now on, leaves what can be read apart from the file to finishRecord (a table's rows
  // on one line), with `userMatrix` for the cells of centring X. Readers that cannot read
  // anything apart read every record whole.
  virtual void deferRows(const TransformMatrix& userMatrix) { (void)userMatrix; }
};

// Reads the record's row if it was left to be read (CellRecord::rowLine); a complete record is
// left as it is. The records of one file may be finished on different threads at once, also
// after the file's reader has gone.
void finishRecord(CellRecord& record);

// Each reader reads `source`, which outlives it; `fileName` names the file in places.

// Durnix data files: seven fields a cell (a, b, c, alpha, beta, gamma, lattice symbol),
// separated by commas, blanks or line ends, any number of cells.
std::unique_ptr<RecordReader> makeDataFileReader(LineSource& source, std::string fileName);
// Tables: a header line naming the columns, then one cell a row; comma- or blank-separated.
std::unique_ptr<RecordReader> makeTableReader(LineSource& source, std::string fileName);
// The bytes of its rows a table reader has looked at: each once, however the quotes fall.
size_t tableBytesExamined(const RecordReader& reader);
// CIF and mmCIF: one record for every data block.
std::unique_ptr<RecordReader> makeCifReader(LineSource& source, std::string fileName);
// PDB: one record for every CRYST1 record.
std::unique_ptr<RecordReader> makePdbReader(LineSource& source, std::string fileName);
// SHELX .ins and .res: the CELL, ZERR, LATT and TITL instructions of one structure.
std::unique_ptr<RecordReader> makeShelxReader(LineSource& source, std::string fileName);

// record.place := "file:line".
void setPlace(CellRecord& record, std::string_view fileName, size_t line);

// A cell given as R (or H) whose a = b = c and alpha = beta = gamma is on rhombohedral axes:
// it is read as P, the primitive rhombohedral cell, with a note in the record saying so.
void readRhombohedralAxes(CellRecord& record);

}  // namespace durnix::formats

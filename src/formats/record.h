// One record of a batch: where it came from, the cell as read, or why there is no cell.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"

namespace durnix::formats {

enum class RecordKind : int8_t {
  cell,       // a cell to analyse
  readError,  // a record whose cell could not be read
  skipped,    // a record that holds no crystallographic cell (a placeholder, a block without one)
  fileError,  // a file that could not be read at all
  analysisError,  // a cell whose analysis failed
};

// The names of the six cell parameters, in the order of CellParameters.
constexpr std::array<const char*, 6> kParameterNames = {"a", "b", "c", "alpha", "beta", "gamma"};

// The space group a record states, as the file writes it, and where the file writes it. The
// readers keep it unresolved: what it means (number, system, Bravais type) is decided above.
struct ReportedSymmetry {
  // The symbol or number as written: a Hermann-Mauguin symbol ("P 1 21/c 1"), a Hall symbol
  // ("-P 2ybc"), an International Tables number ("14"), or for SHELX the LATT value ("-7";
  // "1" when the file has no LATT). Empty when only operators are given.
  std::string symbol;
  // Where it came from: the CIF item ("_space_group_name_H-M_alt", "_space_group_IT_number",
  // "_space_group_symop_operation_xyz", "_symmetry.space_group_name_H-M", ...), "CRYST1" for
  // PDB columns 56-66, "LATT/SYMM" for SHELX.
  std::string source;
  // The symmetry operators as written ("x,y,z", "-x,y+1/2,-z+1/2"): a CIF block's operator
  // loop when that is the source; for SHELX the SYMM operators (SHELX leaves out x,y,z, and
  // the centring and the inversion are said by LATT). Empty for the other sources.
  std::vector<std::string> operators;
};

// A message about the file for standard error, carried by the first record it concerns.
struct FileNotice {
  bool verboseOnly = false;  // shown with --verbose only
  std::string text;
};

// How a table's rows are read (formats/table_reader.cpp).
class TableLayout;

struct CellRecord {
  RecordKind kind = RecordKind::cell;
  std::string id;     // the table's id, the CIF data block, the SHELX title; empty: use place
  std::string place;  // "file:line"
  CellInput input;
  // Standard uncertainties in the units of the values; negative where a value has none.
  std::array<float, 6> su{-1, -1, -1, -1, -1, -1};
  std::string message;  // why the record was not read, or was skipped
  // The space group the record states, when it states one.
  std::optional<ReportedSymmetry> reported;
  // Remarks on how the record was read, each a sentence ("read on rhombohedral axes ...").
  std::vector<std::string> notes;
  // Messages about the file (not the record) for standard error, each shown once.
  std::vector<FileNotice> notices;
  // A table row taken from the file whole but not yet read (readers.h, finishRecord), so that
  // the batch program's workers read it rather than its reading thread: the row, its line
  // number and its table's layout. rowLine is 0 when the record is complete.
  std::string row;
  size_t rowLine = 0;
  std::shared_ptr<const TableLayout> rowTable;

  // Starts a record afresh, keeping the capacity of its texts.
  void reset() {
    kind = RecordKind::cell;
    id.clear();
    place.clear();
    input = CellInput{};
    su.fill(-1);
    message.clear();
    reported.reset();
    notes.clear();
    notices.clear();
    row.clear();
    rowLine = 0;
    rowTable.reset();
  }
  bool hasSu() const {
    for (float s : su) {
      if (s >= 0) return true;
    }
    return false;
  }
  // Marks the record as unreadable with the reason.
  void fail(std::string_view reason) {
    kind = RecordKind::readError;
    message.assign(reason);
  }
  // A cell was read from the record (it may still have failed in the analysis).
  bool hasCell() const { return kind == RecordKind::cell || kind == RecordKind::analysisError; }
  // The id when there is one, the place otherwise.
  const std::string& name() const { return id.empty() ? place : id; }
};

// Parameter k (0..5) of a cell.
inline float& parameter(CellParameters& cell, size_t k) {
  float* const fields[] = {&cell.a, &cell.b, &cell.c, &cell.alpha, &cell.beta, &cell.gamma};
  return *fields[k];
}
inline float parameter(const CellParameters& cell, size_t k) {
  const float fields[] = {cell.a, cell.b, cell.c, cell.alpha, cell.beta, cell.gamma};
  return fields[k];
}

}  // namespace durnix::formats

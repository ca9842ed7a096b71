// The analysis core's interface: one cell in, every result of the descent out.
//
// The core holds no mutable statics: the tables are built once and never change, and each
// call works on state of its own, so any number of threads may analyse cells at once.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "state/types.h"
#include "symmetry/bravais_lattice.h"

namespace durnix {

// The cell loop: none (the identity only), super-cells or sub-cells.
enum class CellLoop : int16_t { none, super, sub };

// The letter of a centring ("P" .. "X"), of a crystal system in a Bravais symbol ("a", "m",
// "o", "t", "h", "h", "c"), and the system's plain name ("monoclinic").
std::string_view centringLetter(Centring centring);
std::string_view systemLetter(CrystalSystem system);
std::string_view systemName(CrystalSystem system);
// The centring of a letter (upper or lower case); empty for any other text.
std::optional<Centring> centringOfLetter(std::string_view letter);

struct CellInput {
  CellParameters cell;
  Centring centring = Centring::P;
  // Row i gives new axis i in terms of the input axes; used for centring X only.
  TransformMatrix userMatrix = TransformMatrix::identity();
};

struct Settings {
  float axisCriterion = 1.0f;      // degrees: direct and reciprocal rows coincide within it
  float experimentalError = 0.1f;  // degrees: "metrically" when the worst fit is within it
  CellLoop loop = CellLoop::none;
  int determinantLimit = 1;  // 1..4: the loop takes the stored matrices up to it
  // The console's listing mode: the 37 lattice rows are sorted by length before the search
  // and the order stays for the next cell (see CarryOver).
  bool sortRowsByLength = false;
  // Debug mode: keep every reduction step and every classification pass.
  bool recordSteps = false;
  // The first result only: the descent ends after it (as a "N" to the first CONTINUE).
  bool firstResultOnly = false;
};

// What one stored matrix's analysis leaves for the next one in the console program: the
// order of the 37 lattice rows and the conventional axes of the last classification pass
// (a pass that finds fewer rows than it needs keeps the rows of the one before).
struct CarryOver {
  LatticeRowList rows{};
  TransformMatrix axisMatrix;
  Matrix3 axisUnitVectors;
  // The rows in table order and empty axes, as at start-up.
  static CarryOver initial();
};

// Why a stored matrix's analysis gives no (further) result.
enum class Stop : int16_t {
  none,
  impossibleCell,      // the input cell has no real volume
  negativeVolume,      // a negative edge gives the input cell a negative volume
  reductionGuard,      // more than 2000 table-matrix applications: the reduction does not end
  arithmeticOverflow,  // the cell is too large for the reduction's parameters
  degenerateCell,      // no result: the reduced cell has a zero or non-finite edge, angle or volume
  noSystemFits,        // no result: no crystal system fits the two-fold axes found
};

// A short reason for a stop, for messages ("the input cell has no real volume").
std::string_view stopReason(Stop stop);

// One classification pass, kept in debug mode.
struct ClassificationPass {
  std::vector<TwoFoldAxis> axes;  // the axes in use, as the debug table shows them
  int result = -1;                // index into results, or -1 when the pass gave none
  bool guard = false;             // the reduction guard stopped the descent in this pass
};

// The analysis of the input cell through one stored matrix of the cell loop.
struct CellAnalysis {
  int storedMatrix = 16;     // number of the stored matrix in the table
  int determinantClass = 1;  // 1..4: its determinant (super) or 1/determinant (sub)
  CellParameters inputCell;
  float inputVolume = 0;
  CellParameters reducedCell;
  float reducedVolume = 0;          // -1 when impossible
  TransformMatrix reductionMatrix;  // input axes -> reduced axes, with the stored matrix
  int reductionSteps = 0;
  std::vector<ReductionStep> steps;   // with Settings::recordSteps
  bool reduced = false;               // the reduction and the axis search were done
  std::array<float, 38> rowLength{};  // lengths of rows 1..37 of the reduced cell
  int axesFound = 0;                  // pairs accepted by the search
  std::vector<TwoFoldAxis> axes;      // the axes the search kept, in search order
  std::vector<ClassificationResult> results;
  std::vector<ClassificationPass> passes;  // with Settings::recordSteps
  Stop stop = Stop::none;
  CarryOver carry;  // after the whole descent
};

// Every stored matrix of the loop, in order. An impossible cell or negative volume, the
// reduction guard or an overflow ends the loop early and is its stop; a matrix without
// result does not.
struct Analysis {
  std::vector<CellAnalysis> cells;
  Stop stop = Stop::none;
};

// The first and last stored matrix of a cell loop.
struct StoredMatrixRange {
  int first, last;
};
StoredMatrixRange storedMatrixRange(CellLoop loop, int determinantLimit);
// 1..4: the determinant (super-cell matrices 16..71) or 1/determinant (sub-cell matrices
// 72..127) of a stored matrix of a loop.
int determinantClassOf(int storedMatrix);

// The whole analysis of one cell, with every CONTINUE answered yes and a fresh carry-over.
Analysis analyse(const CellInput& input, const Settings& settings);

// The analysis of the cell through stored matrix `storedMatrix` only, starting from `carry`.
// The caller that stops the descent after result r carries on with that result's axes.
CellAnalysis analyseStoredMatrix(const CellInput& input, const Settings& settings, int storedMatrix,
                                 const CarryOver& carry);

// The stored matrix n (1..127) of the table.
const TransformMatrix& storedMatrix(int n);

}  // namespace durnix

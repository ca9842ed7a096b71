// A result in the input's own axes, where the input cell already is a conventional cell of the
// result's lattice, and the ideal conventional cell of a result (its system's constraints
// imposed), both in double precision on the input values.
#pragma once

#include <optional>

#include "screening/cell_math.h"

namespace durnix::screening {

// The input cell in its own axes, relabelled: the cell it is as a conventional cell of a
// result's lattice.
struct InputSetting {
  // A signed permutation of determinant +1; row i gives its axis i in terms of the input axes
  // (the identity when the input qualifies as it is).
  Mat3 matrix = Mat3::identity();
  Centring centring = Centring::P;  // the input's centring in those axes (I for an I2/a input)
  Cell cell{};                      // the input cell in those axes
  // Monoclinic: the index (1 for b, 2 for c) of the axis along the two-fold axis; else 1.
  int uniqueAxis = 1;
};

// Whether the input cell, given with `centring`, already is a conventional cell of the lattice
// of `result` (an analysis of that cell), and in which of its relabellings. The candidates are
// the 24 signed permutations of determinant +1, the nearest to the input first: the identity,
// then the cyclic ones (no axis reversed), then those that reverse one axis, then two, and
// among equals the smaller rotation; for monoclinic results a setting with unique axis b before
// one with unique axis c. A candidate qualifies when
//  - its centring (the input's centring translations in its axes) is a conventional centring
//    of the system: aP; mP, mA, mC, mI with unique axis b, mP, mA, mB, mI with unique axis c
//    (unique axis a is not conventional); oP, oA, oB, oC, oI, oF; tP, tI; hP; hR obverse on
//    hexagonal axes; cP, cI, cF; and it is the result's setting-free lattice;
//  - it describes the result's lattice: the determinant of the result's matrix is the ratio of
//    the lattice points of the two cells (a super-cell or sub-cell of a loop is another
//    lattice), and the axes that carry the symmetry are the result's ones (the monoclinic
//    unique axis, the four-, six- or three-fold axis c, every orthorhombic and cubic axis);
//  - every two-fold axis of the system's holohedry along its conventional direction deviates
//    from its reciprocal row by at most `criterion` degrees: the measure and the limit of the
//    analysis's axis search, so that a cell whose angles are within about the criterion of 90
//    or 120 degrees and whose equal edges differ by less than about criterion (in radians) of
//    their length qualifies (tetragonal a and b differing by 1.5 % deviate by 0.86 degrees).
// A triclinic result qualifies only for a primitive input, in the input's axes as they are.
// Centring X (a user matrix) never does, nor a cell on rhombohedral axes (the program's R is
// the hexagonal setting).
std::optional<InputSetting> inputSetting(const Cell& input, Centring centring,
                                         const ClassificationResult& result, double criterion);

// The largest deviation (degrees) between direct and reciprocal row of the two-fold axes of a
// system's holohedry in a conventional cell of that system (for a monoclinic cell: the axis
// `uniqueAxis`, 1 for b or 2 for c); 0 for triclinic.
double largestDeviation(const Cell& cell, CrystalSystem system, int uniqueAxis = 1);

// The cell of the lattice of `input` on the axes `transform` gives (rows: new axes in terms of
// the input axes), in double precision; a signed permutation relabels the values exactly.
Cell cellThrough(const Cell& input, const Mat3& transform);

// The ideal cell of a conventional cell of `system`: cubic a = b = c, tetragonal a = b, both
// the arithmetic mean of the edges made equal, angles 90; hexagonal and trigonal (hexagonal
// axes) a = b their mean, alpha = beta = 90, gamma = 120; orthorhombic angles 90; monoclinic
// the two angles at the unique axis (`uniqueAxis`: 1 for b, 2 for c) 90; triclinic unchanged.
Cell idealCell(CrystalSystem system, const Cell& cell, int uniqueAxis = 1);

// The input-setting twin of a result, as the core's type: the same system, figure of merit and
// verdict, the setting's centring and cell (stored), its matrix and inverse, no axes.
ClassificationResult inputSettingResult(const ClassificationResult& standard,
                                        const InputSetting& setting);

// What the records write of a result's settings: the ideal cell of its standard setting (its
// conventional cell recomputed from the input cell through its matrix), and its input-setting
// twin with that one's ideal cell where the input already is a conventional cell of its lattice.
struct ResultSettings {
  Cell ideal{};
  std::optional<InputSetting> input;
  Cell inputIdeal{};
};
ResultSettings resultSettings(const Cell& input, Centring centring,
                              const ClassificationResult& result, double criterion);

}  // namespace durnix::screening

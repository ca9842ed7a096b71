// Geometry of one unit cell: volume, metric tensor and back, reciprocal metric, Cartesian frame.
#pragma once

#include "analysis/analysis_state.h"

namespace durnix {

// The cell volume a.b.c.sqrt(D + 1e-7) in cubic Angstrom, or -1 for an impossible cell
// (D < 1e-7), when `imaginary` (if given) is set. Negative edges give a negative volume.
float cellVolume(const AnalysisState& state, double a, double b, double c, double alpha,
                 double beta, double gamma, bool* imaginary = nullptr);
// The same for a cell record.
float cellVolume(const AnalysisState& state, const CellParameters& cell, bool* imaginary = nullptr);

// metric := metric of workCell, and a copy into inputMetric.
void metricFromCell(AnalysisState& state);
// workCell := cell parameters of metric (angles 0 <= angle < 180).
void cellFromMetric(AnalysisState& state);
// reciprocalMetric := metric^-1 by cofactors.
void computeReciprocalMetric(AnalysisState& state);
// orthoMatrix O (columns: Cartesian a, b, c; z along c, y in the b-c plane) of workCell and
// its lower-triangular inverse fracMatrix F, whose rows are a*, b*, c*.
void buildOrthoMatrix(AnalysisState& state);
// rowCartesian := Cartesian vector of lattice row n (1..37) of the reduced cell.
void rowToCartesian(AnalysisState& state, int n);

// The angle in degrees whose cosine is `cosine`: atn(sqrt(1 - cos^2) / (cos + 1e-36)), plus
// 180 when negative. degToRad is the stored degree-to-radian factor.
double angleFromCosine(double cosine, double degToRad);

}  // namespace durnix

// The result table of one classification pass on the screen.
#pragma once

#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "console/console.h"
#include "report/report_line.h"
#include "state/program_state.h"

namespace durnix {

// The system's name as the transformation block shows it, padded ("cubic        ").
std::string_view paddedSystemName(CrystalSystem system);
// "metrically" or "pseudo    ".
std::string_view verdictText(Verdict verdict);

// Pieces shared by the screen and the listing.
ReportLine cellHeading();
ReportLine cellLine(const std::string& label, const std::string& letters,
                    const CellParameters& cell, double volume);
ReportLine conventionalCellLine(const ProgramState& state, const std::string& label);
// "SUPER TRANSF: 1 (  1.0  0.0 ...)   DET = 1", for a cell loop of several matrices.
ReportLine storedMatrixLine(const ProgramState& state);
// Row r (1..3) of the transformation block: cellTransform by rows, transformInverse by
// columns, and the verdict, the system name or the figure of merit.
ReportLine transformationRow(const ProgramState& state, int r);
// The three rows of userMatrix with "###.##", separated by " / ".
void appendUserMatrix(ReportLine& line, const ProgramState& state, int numberColour,
                      int separatorColour);
bool hasStoredMatrixLine(const ProgramState& state);

constexpr const char* kTransformationHeading1 = " === Transformation matrix: input (a,b,c)";
constexpr const char* kTransformationHeading2 = " to conventional cell (a',b',c') ===";

// Clears the screen and shows the result; appends it to the listing while one is open.
void reportResult(ProgramState& state, Console& console);

}  // namespace durnix

// The result table of one classification pass on the screen, and what it shows.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "analysis/analysis.h"
#include "console/console.h"

namespace durnix {

// One result as the result screen and the listing show it, as values.
struct ResultView {
  // The cell as entered and the reduced cell of the stored matrix in hand.
  Centring inputCentring = Centring::P;
  TransformMatrix userMatrix;  // shown for centring X
  CellParameters inputCell;
  float inputVolume = 0;
  CellParameters reducedCell;
  float reducedVolume = 0;

  // The stored matrix in hand, shown for a cell loop of several matrices.
  struct LoopMatrix {
    CellLoop loop;
    int position;  // 1.. in the loop
    int storedMatrix;
    int determinantClass;
  };
  std::optional<LoopMatrix> loopMatrix;

  // The built-in test set being run (testNumber > 0), and whether this result is the one it
  // expects.
  int testNumber = 0;
  std::string testLabel;
  bool testPassed = false;

  // The axes table's heading: the criterion in force and the pairs the search found.
  float criterion = 0;
  int axesFound = 0;

  // The listing's short vector list: the lattice rows in their order and their lengths.
  LatticeRowList rows{};
  std::array<float, 38> rowLength{};
  // Its lines (vectorListLines), made once for the results of a stored matrix; empty: made
  // for each block.
  std::shared_ptr<const std::string> vectorList;

  ClassificationResult result;
};

// Clears the screen and shows the result; appends it to the listing while one is open.
void reportResult(const ResultView& view, Console& console);
// The screen part alone.
void showResultScreen(const ResultView& view, Console& console);
// Whether every value the screen shows is finite: a value that is not cannot be shown by its
// picture and ends the program as an arithmetic overflow when the screen is painted.
bool showable(const ResultView& view);

}  // namespace durnix

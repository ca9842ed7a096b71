// The centring of a cell from the symbols of the input files: space-group symbols and SHELX
// lattice types.
#include "formats/centring_symbol.h"

#include <cmath>

#include "formats/number_text.h"

namespace durnix::formats {
namespace {

// a = b = c and alpha = beta = gamma, as far as the values of a file tell.
bool hasRhombohedralAxes(const CellParameters& cell) {
  auto sameEdge = [](float x, float y) { return std::fabs(x - y) <= 1e-4f * std::fabs(x); };
  auto sameAngle = [](float x, float y) { return std::fabs(x - y) <= 1e-3f; };
  return sameEdge(cell.a, cell.b) && sameEdge(cell.a, cell.c) && sameAngle(cell.alpha, cell.beta) &&
         sameAngle(cell.alpha, cell.gamma);
}

}  // namespace

std::optional<Centring> centringOfSpaceGroup(std::string_view symbol, const CellParameters& cell) {
  size_t i = symbol.find_first_not_of(" \t");
  if (i != std::string_view::npos && symbol[i] == '-') ++i;  // a centrosymmetric Hall symbol
  if (i >= symbol.size()) return std::nullopt;
  const char letter = symbol[i];
  // X is no lattice of a space group: it stands for the user matrix.
  if (letter == 'X' || letter == 'x') return std::nullopt;
  if (letter == 'H' || letter == 'h' || letter == 'R' || letter == 'r') {
    const size_t colon = symbol.rfind(':');
    const std::string_view suffix =
        colon == std::string_view::npos ? std::string_view() : trimmed(symbol.substr(colon + 1));
    const char axes = suffix.empty() ? '\0' : suffix.front();
    const bool rhombohedral =
        axes == 'R' || axes == 'r' || (axes != 'H' && axes != 'h' && hasRhombohedralAxes(cell));
    return rhombohedral ? Centring::P : Centring::R;
  }
  return centringOfLetter(symbol.substr(i, 1));
}

std::optional<Centring> centringOfShelxLattice(int n) {
  const int type = n < 0 ? -n : n;
  if (type < 1 || type > 7) return std::nullopt;
  // The SHELX lattice types are numbered as the centrings.
  return static_cast<Centring>(type);
}

}  // namespace durnix::formats

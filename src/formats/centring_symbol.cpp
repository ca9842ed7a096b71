// The centring of a cell from the symbols of the input files, with gemmi's space-group tables
// for space-group symbols, numbers and operators.
#include "formats/centring_symbol.h"

#include <charconv>
#include <cmath>
#include <gemmi/symmetry.hpp>
#include <stdexcept>

#include "formats/number_text.h"
#include "screening/gemmi_guard.h"

namespace durnix::formats {
namespace {

// The centring of a lattice letter of gemmi's tables; R on rhombohedral axes is P.
std::optional<Centring> centringOfTableLetter(char letter, bool rhombohedralAxes) {
  if (letter == 'R') return rhombohedralAxes ? Centring::P : Centring::R;
  if (letter == 'X' || letter == 'x') return std::nullopt;
  return centringOfLetter(std::string_view(&letter, 1));
}

}  // namespace

std::optional<Centring> centringOfLatticeSymbol(std::string_view letter) {
  if (letter == "H" || letter == "h") return Centring::R;
  return centringOfLetter(letter);
}

bool hasRhombohedralAxes(const CellParameters& cell) {
  auto sameEdge = [](float x, float y) { return std::fabs(x - y) <= 1e-4f * std::fabs(x); };
  auto sameAngle = [](float x, float y) { return std::fabs(x - y) <= 1e-3f; };
  return sameEdge(cell.a, cell.b) && sameEdge(cell.a, cell.c) && sameAngle(cell.alpha, cell.beta) &&
         sameAngle(cell.alpha, cell.gamma);
}

std::optional<Centring> centringOfSpaceGroup(std::string_view symbol, const CellParameters& cell,
                                             bool* unknown) {
  if (unknown != nullptr) *unknown = false;
  const std::string text(trimmed(symbol));
  if (text.empty() || (text.front() >= '0' && text.front() <= '9')) return std::nullopt;
  const bool rhombohedral = hasRhombohedralAxes(cell);
  // gemmi takes a symbol without ":H" or ":R" on rhombohedral axes when gamma < 1.125 alpha:
  // angles of 1 and 1 ask for those axes, 0 and 0 for hexagonal ones.
  const double angle = rhombohedral ? 1.0 : 0.0;
  if (const gemmi::SpaceGroup* group = gemmi::find_spacegroup_by_name(text, angle, angle)) {
    if (group->hm[0] == 'R') return group->ext == 'R' ? Centring::P : Centring::R;
    return centringOfTableLetter(group->hm[0], false);
  }
  // A Hall symbol of the tables: its lattice is that of its pure translations. (gemmi's Hall
  // parser is given only the tables' own symbols: it is not safe on arbitrary text.)
  if (const gemmi::SpaceGroup* group = screening::tableGroupOfHall(text)) {
    const char letter = gemmi::symops_from_hall(group->hall).find_centering();
    if (letter != 0) return centringOfTableLetter(letter, rhombohedral);
  }
  // A symbol the tables do not know (a non-standard setting): its first letter.
  size_t i = 0;
  if (text[i] == '-') ++i;  // as a Hall symbol
  if (i >= text.size()) return std::nullopt;
  char letter = static_cast<char>(text[i] & ~0x20);
  if (letter == 'H') letter = 'R';
  if (std::string_view("PABCFIR").find(letter) == std::string_view::npos) return std::nullopt;
  if (unknown != nullptr) *unknown = true;
  const size_t colon = text.rfind(':');
  const std::string_view suffix = colon == std::string::npos
                                      ? std::string_view()
                                      : trimmed(std::string_view(text).substr(colon + 1));
  const char axes = suffix.empty() ? '\0' : static_cast<char>(suffix.front() & ~0x20);
  return centringOfTableLetter(letter, axes == 'R' || (axes != 'H' && rhombohedral));
}

std::optional<int> spaceGroupNumberOf(std::string_view text) {
  text = trimmed(text);
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > 230) {
    return std::nullopt;
  }
  return n;
}

std::optional<Centring> centringOfSpaceGroupNumber(std::string_view number,
                                                   const CellParameters& cell) {
  const std::optional<int> n = spaceGroupNumberOf(number);
  if (!n) return std::nullopt;
  const gemmi::SpaceGroup* group = gemmi::find_spacegroup_by_number(*n);
  if (group == nullptr) return std::nullopt;
  const char letter = group->hm[0];
  const bool monoclinic = *n >= 3 && *n <= 15;
  const bool orthorhombic = *n >= 16 && *n <= 74;
  if ((monoclinic && letter != 'P') ||
      (orthorhombic && (letter == 'A' || letter == 'B' || letter == 'C'))) {
    return std::nullopt;
  }
  return centringOfTableLetter(letter, hasRhombohedralAxes(cell));
}

std::optional<Centring> centringOfOperators(const std::vector<std::string>& operators) {
  if (operators.empty()) return std::nullopt;
  std::vector<gemmi::Op> ops;
  ops.reserve(operators.size());
  try {
    for (const std::string& text : operators) {
      if (!screening::plausibleTriplet(text)) return std::nullopt;
      ops.push_back(gemmi::parse_triplet(text));
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  const char letter = gemmi::split_centering_vectors(ops).find_centering();
  if (letter == 'R') return Centring::R;
  if (letter == 0 || std::string_view("PABCFI").find(letter) == std::string_view::npos) {
    return std::nullopt;
  }
  return centringOfLetter(std::string_view(&letter, 1));
}

std::optional<Centring> centringOfBravaisType(std::string_view type) {
  struct Type {
    std::string_view name;
    Centring centring;
  };
  static constexpr Type kTypes[] = {
      {"aP", Centring::P}, {"mP", Centring::P}, {"mC", Centring::C}, {"mA", Centring::A},
      {"mB", Centring::B}, {"mI", Centring::I}, {"mS", Centring::C}, {"oP", Centring::P},
      {"oC", Centring::C}, {"oA", Centring::A}, {"oB", Centring::B}, {"oS", Centring::C},
      {"oI", Centring::I}, {"oF", Centring::F}, {"tP", Centring::P}, {"tI", Centring::I},
      {"hP", Centring::P}, {"hR", Centring::R}, {"cP", Centring::P}, {"cI", Centring::I},
      {"cF", Centring::F},
  };
  for (const Type& t : kTypes) {
    if (trimmed(type) == t.name) return t.centring;
  }
  return std::nullopt;
}

std::optional<Centring> centringOfShelxLattice(int n) {
  const int type = n < 0 ? -n : n;
  if (type < 1 || type > 7) return std::nullopt;
  // The SHELX lattice types are numbered as the centrings.
  return static_cast<Centring>(type);
}

}  // namespace durnix::formats

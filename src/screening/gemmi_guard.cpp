// The guards before gemmi's Hall-symbol and operator parsers.
#include "screening/gemmi_guard.h"

#include <gemmi/symmetry.hpp>
#include <string>

namespace durnix::screening {
namespace {

// Lower case, blanks trimmed and each run of blanks one blank.
std::string normalised(std::string_view text) {
  std::string out;
  bool blank = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank is only remembered here and written before the next other character. Leading and
      // trailing blanks thus vanish: "  -P  2YC " becomes "-p 2yc".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

}  // namespace

// Searches the table from its start and returns the first match. The pointer refers to gemmi's own
// table entry, so the caller must not delete it.
const gemmi::SpaceGroup* tableGroupOfHall(std::string_view hall) {
  const std::string wanted = normalised(hall);
  if (wanted.empty()) return nullptr;
  for (const gemmi::SpaceGroup& group : gemmi::spacegroup_tables::main) {
    if (normalised(group.hall) == wanted) return &group;
  }
  return nullptr;
}

bool plausibleTriplet(std::string_view text) {
  int digits = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      // Counts digits in one unbroken run; any other character starts afresh. "1/24" and "0.333"
      // pass, "1000" and "0.3333" do not.
      if (++digits > 3) return false;
      continue;
    }
    digits = 0;
    if (std::string_view("xyzXYZabcABChklHKL+-*/., \t").find(c) == std::string_view::npos) {
      return false;
    }
  }
  // An empty text also gets here and is accepted.
  return true;
}

}  // namespace durnix::screening

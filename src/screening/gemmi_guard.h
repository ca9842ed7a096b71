// gemmi's parsers of Hall symbols and symmetry operators read any text but trust it: a text
// outside their grammar can make them index past their tables or overflow an int. These admit
// only the texts those parsers are safe on, so that a file's symbol cannot reach them raw.
#pragma once

#include <string_view>

namespace gemmi {
struct SpaceGroup;
}

namespace durnix::screening {

// The group of gemmi's tables whose Hall symbol this is, compared without case and with runs
// of blanks as one; null for any other text.
const gemmi::SpaceGroup* tableGroupOfHall(std::string_view hall);

// A text that gemmi's operator parser may read: the characters of a triplet (axes, digits,
// signs, '*', '/', '.', ',' and blanks) with no number of more than three digits.
bool plausibleTriplet(std::string_view text);

}  // namespace durnix::screening

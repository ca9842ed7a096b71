// The check of the terminal type before the interactive terminal takes the terminal over.
#pragma once

namespace durnix {

// Throws FatalError (57) with a hint to set TERM when TERM is not set, names a type that is
// not known, or names one that cannot move the cursor (TERM=dumb): on such a terminal the
// screen would stay blank while the keys still act.
void checkTerminalType();

}  // namespace durnix

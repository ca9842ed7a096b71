// One whole program run on a given terminal, as main and the tests start it.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>

#include "console/terminal.h"

namespace durnix {

// Exit status of a fatal input, output or arithmetic error.
constexpr int kFatalExitStatus = 1;

// Runs the program until it ends; returns its exit status. Fatal errors are reported on
// `errors` as "durnix: error N: what failed". Files are looked up in `directory`.
int runProgram(const std::string& commandLine, Terminal& terminal,
               const std::filesystem::path& directory, std::ostream& errors);

}  // namespace durnix

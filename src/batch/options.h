// The command line of durnix-batch.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "batch/writers.h"
#include "formats/input_format.h"

namespace durnix::batch {

struct BatchOptions {
  std::vector<std::string> files;  // "-" is standard input
  InputFormat input = InputFormat::automatic;
  OutputSettings output;
  Settings analysis;
  TransformMatrix userMatrix = TransformMatrix::identity();
  int threads = 1;
  bool quiet = false;
  // How long a run goes on before its progress line shows.
  std::chrono::seconds progressAfter{1};
  bool verbose = false;  // notices about the input files (a table's columns) on standard error
};

// What the command line asks for: a run with its options, or an end with the text to show
// (the help or the version on standard output with status 0; a message on standard error
// with status 2 for a wrong command line).
struct CommandLine {
  std::optional<BatchOptions> options;
  int status = 0;
  std::string out, err;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The number of threads when --threads is not given: every core.
int defaultThreads();

}  // namespace durnix::batch

// durnix-batch from its command line to its exit status.
#pragma once

namespace durnix::batch {

// Runs the program: reads the files, analyses every cell and writes the results to standard
// output, messages and the summary to standard error. The exit status: 0 when every record
// was analysed, 1 when some were not or the output could not be written, 2 for a wrong
// command line.
int runBatch(int argc, const char* const* argv);

}  // namespace durnix::batch

// Runs a built program as a child process: its arguments, standard input, output, error and
// exit status.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace durnix::batch::test {

using ProgramRun = test_support::ChildRun;

// Runs `program` with `arguments`, `input` on standard input; standard output goes to
// `outputPath` when one is given (such as /dev/full), else it is collected.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input = "", const std::string& outputPath = "") {
  test_support::ChildOptions options;
  options.input = input;
  options.outputPath = outputPath;
  return test_support::runChild(program, arguments, options);
}

// The lines of a program's output, without their line ends.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

inline ProgramRun runBatchProgram(const std::vector<std::string>& arguments,
                                  const std::string& input = "",
                                  const std::string& outputPath = "") {
  return runProgram(DURNIX_BATCH_BINARY, arguments, input, outputPath);
}

}  // namespace durnix::batch::test

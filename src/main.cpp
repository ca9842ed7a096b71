// Program entry: the command line, the choice of terminal, the exit status.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "console/ncurses_terminal.h"
#include "console/program_exit.h"
#include "console/scripted_terminal.h"
#include "driver/program.h"

namespace {

constexpr int kUsageExitStatus = 2;

void printUsage(std::ostream& out) {
  out << "usage: durnix [DATAFILE]\n"
         "\n"
         "Determines the metrical symmetry of a crystal lattice from its cell parameters.\n"
         "DATAFILE holds one cell: a,b,c,alpha,beta,gamma,\"symbol\" (symbol P, A, B, C, F, I,\n"
         "R or X); its cell is analysed at once. Without it the program waits at its menu.\n"
         "With standard input or output not a terminal, keys and lines are read from\n"
         "standard input and every screen is written to standard output.\n"
         "\n"
         "  --help      show this text\n"
         "  --version   show the version\n";
}

int reportFatal(const durnix::FatalError& error) {
  std::cerr << durnix::fatalErrorLine(error);
  return durnix::kFatalExitStatus;
}

// Runs `write` on standard output; a failed write is a fatal output error.
int printToStandardOutput(const auto& write) {
  errno = 0;
  write(std::cout);
  std::cout.flush();
  if (std::cout) return 0;
  const int cause = errno;
  std::string message = "cannot write to standard output";
  if (cause != 0) message += std::string(": ") + std::strerror(cause);
  return reportFatal(durnix::FatalError(durnix::ErrorNumber::deviceIo, message));
}

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  if (argc > 2) {
    printUsage(std::cerr);
    return kUsageExitStatus;
  }
  if (argc == 2) {
    commandLine = argv[1];
    if (commandLine == "--help") return printToStandardOutput(printUsage);
    if (commandLine == "--version") {
      return printToStandardOutput(
          [](std::ostream& out) { out << "durnix " << DURNIX_VERSION << "\n"; });
    }
  }
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::unique_ptr<durnix::Terminal> terminal;
    try {
      terminal = durnix::makeInteractiveTerminal();
    } catch (const durnix::FatalError& error) {
      return reportFatal(error);
    }
    return durnix::runProgram(commandLine, *terminal, ".", std::cerr);
  }
  durnix::ScriptedTerminal terminal(stdin, stdout);
  const int status = durnix::runProgram(commandLine, terminal, ".", std::cerr);
  // The last screen is written as the program ends; a failure there is reported here, after
  // any fatal error that ended the program.
  if (terminal.finishError()) return reportFatal(*terminal.finishError());
  return status;
}

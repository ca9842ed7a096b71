// Program entry: the command line, the choice of terminal, the exit status.
#include <unistd.h>

#include <cstdio>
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

}  // namespace

int main(int argc, char** argv) {
  std::string commandLine;
  if (argc > 2) {
    printUsage(std::cerr);
    return kUsageExitStatus;
  }
  if (argc == 2) {
    commandLine = argv[1];
    if (commandLine == "--help") {
      printUsage(std::cout);
      return 0;
    }
    if (commandLine == "--version") {
      std::cout << "durnix " << DURNIX_VERSION << "\n";
      return 0;
    }
  }
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    std::unique_ptr<durnix::Terminal> terminal;
    try {
      terminal = durnix::makeInteractiveTerminal();
    } catch (const durnix::FatalError& error) {
      std::cerr << "durnix: error " << error.number() << ": " << error.what() << "\n";
      return durnix::kFatalExitStatus;
    }
    return durnix::runProgram(commandLine, *terminal, ".", std::cerr);
  }
  durnix::ScriptedTerminal terminal(stdin, stdout);
  return durnix::runProgram(commandLine, terminal, ".", std::cerr);
}

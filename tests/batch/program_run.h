// Runs a built program as a child process: its arguments, standard input, output, error and
// exit status.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace durnix::batch::test {

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out, err;
};

// Runs `program` in a scratch directory with `arguments`, `input` on standard input; standard
// output goes to `outputPath` when one is given (such as /dev/full), else to a file.
inline ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& input = "", const std::string& outputPath = "") {
  test_support::ScratchDirectory directory;
  directory.write("stdin.txt", input);
  const std::string out =
      outputPath.empty() ? (directory.path() / "stdout.txt").string() : outputPath;
  const std::string err = (directory.path() / "stderr.txt").string();
  const std::string in = (directory.path() / "stdin.txt").string();
  const pid_t child = fork();
  if (child == 0) {
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (inFd < 0 || outFd < 0 || errFd < 0) _exit(126);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    std::vector<std::string> copies = arguments;
    std::string name = program;
    std::vector<char*> argv{name.data()};
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  ProgramRun run;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (outputPath.empty()) run.out = directory.read("stdout.txt");
  run.err = directory.read("stderr.txt");
  return run;
}

inline ProgramRun runBatchProgram(const std::vector<std::string>& arguments,
                                  const std::string& input = "",
                                  const std::string& outputPath = "") {
  return runProgram(DURNIX_BATCH_BINARY, arguments, input, outputPath);
}

}  // namespace durnix::batch::test

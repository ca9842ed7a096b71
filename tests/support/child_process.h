// A built program run as a child process, as a shell runs it: its arguments, its working
// directory, standard input from a text or a file, standard output and error collected (or
// standard output sent to a given file, or closed), and its exit status.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace durnix::test_support {

struct ChildRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out, err;
};

struct ChildOptions {
  std::filesystem::path directory;  // the working directory; empty: the test's own
  std::string input;                // standard input, unless inputPath names a file
  std::string inputPath;            // standard input from this file (relative to `directory`)
  std::string outputPath;           // standard output to this file (such as /dev/full)
  bool closeOutput = false;         // standard output closed
};

inline ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                         const ChildOptions& options = {}) {
  // The child's own files are kept apart from its working directory.
  ScratchDirectory streams;
  streams.write("stdin.txt", options.input);
  const std::string in =
      options.inputPath.empty() ? (streams.path() / "stdin.txt").string() : options.inputPath;
  const bool collected = options.outputPath.empty() && !options.closeOutput;
  const std::string out = collected                    ? (streams.path() / "stdout.txt").string()
                          : options.outputPath.empty() ? std::string("/dev/null")
                                                       : options.outputPath;
  const std::string err = (streams.path() / "stderr.txt").string();
  // Everything the child needs is built before the fork.
  std::vector<std::string> words = {program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string directory = options.directory.string();

  const pid_t child = fork();
  if (child == 0) {
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    const int inFd = open(in.c_str(), O_RDONLY);
    const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (inFd < 0 || outFd < 0 || errFd < 0) _exit(126);
    dup2(inFd, STDIN_FILENO);
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    close(inFd);
    close(outFd);
    close(errFd);
    if (options.closeOutput) close(STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ChildRun run;
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (collected) run.out = streams.read("stdout.txt");
  run.err = streams.read("stderr.txt");
  return run;
}

}  // namespace durnix::test_support

// durnix-batch from its command line to its exit status.
#include "batch/program.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <new>
#include <string>

#include "batch/options.h"
#include "batch/pipeline.h"
#include "batch/progress.h"
#include "batch/writers.h"
#include "formats/input_files.h"

namespace durnix::batch {
namespace {

// Standard output could not be written: the run cannot go on.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The signal that asked the run to end (SIGTERM, SIGINT, SIGHUP), 0 while none has. Read by
// the reading thread too: a lock-free atomic, which a signal handler may also write (a
// volatile sig_atomic_t is safe for the handler but not between threads).
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onStopSignal(int signal) {
  // A second signal ends the program at once, as if there were no handler (a run waiting for
  // input that does not come ends only so).
  if (stopSignal != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  stopSignal = signal;
}

// SIGTERM, SIGINT and SIGHUP end the run after the batch in hand, with whole records and the
// summary. A file grown to its size limit fails the write (EFBIG) instead of ending the
// program, so that the output can be cut back to its last whole record.
void catchSignals() {
  struct sigaction action = {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

// Each memory pool of the C library reserves 64 MiB of address space, and by default every
// thread gets one, up to eight a core. More threads than cores share the pools of the cores;
// under a limit on the address space (ulimit -v) the pools take at most an eighth of it, so
// that the rest is left for the threads' stacks, the records and the output.
void limitMemoryPools(int threads) {
  int pools = std::min(threads, defaultThreads()) + 1;
  rlimit space{};
  if (getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY) {
    constexpr rlim_t kPool = rlim_t{64} << 20;
    pools = std::clamp(static_cast<int>(space.rlim_cur / 8 / kPool), 1, pools);
  }
  mallopt(M_ARENA_MAX, pools);
}

// The run ended on a signal.
class Stopped : public std::exception {};

// Writes all of `text` to the file descriptor; the bytes written, all of them unless the write
// failed (errno says why).
size_t writeSome(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return done;
    }
    done += static_cast<size_t>(written);
  }
  return done;
}

bool writeAll(int fd, std::string_view text) { return writeSome(fd, text) == text.size(); }

// Writes `text`, whose records end at `recordEnds`, to standard output. When the write fails
// part-way into a regular file, the file is cut back to the end of the last whole record.
void writeOutput(std::string_view text, const std::vector<size_t>& recordEnds = {}) {
  const size_t written = writeSome(STDOUT_FILENO, text);
  if (written == text.size()) return;
  const int failure = errno;
  std::string reason = std::string("cannot write to standard output: ") + std::strerror(failure);
  struct stat status = {};
  if (written > 0 && fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    const auto whole = std::upper_bound(recordEnds.begin(), recordEnds.end(), written);
    const size_t kept = whole == recordEnds.begin() ? 0 : *(whole - 1);
    const off_t end = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (end >= 0 && ftruncate(STDOUT_FILENO, end - static_cast<off_t>(written - kept)) == 0) {
      reason += " (the output is cut back to its last whole record)";
    }
  }
  throw WriteError(reason);
}

void message(const std::string& text) {
  // Nothing is left to tell the user when standard error itself fails. Names and texts from
  // files reach the terminal with their control characters shown as '?'.
  [[maybe_unused]] const bool written =
      writeAll(STDERR_FILENO, "durnix-batch: " + terminalText(text) + "\n");
}

std::string plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The errors counted are the error records written, those of unreadable files included.
std::string summary(const Tally& tally, size_t files) {
  const uint64_t cells = tally.records - tally.unreadableFiles;
  std::string text = plural(files, "file", "files") + ", " + plural(cells, "cell", "cells") + ": " +
                     std::to_string(tally.analysed) + " analysed, " +
                     plural(tally.results, "result", "results") + ", " +
                     plural(tally.errors, "error", "errors");
  if (tally.unreadableFiles > 0) {
    text += " (" + plural(tally.unreadableFiles, "file", "files") + " not read)";
  }
  return text + ", " + std::to_string(tally.skipped) + " skipped";
}

int run(const BatchOptions& options) {
  catchSignals();
  limitMemoryPools(options.threads);
  std::atomic<uint64_t> bytesRead{0};
  InputFiles input(options.files, options.input, options.userMatrix, &bytesRead);
  input.setDeferredRows(true);  // the workers read the rows of tables
  input.setVerbose(options.verbose);
  const std::unique_ptr<RecordWriter> writer = makeWriter(options.output);
  Progress progress(progressOnStandardError(options.quiet, options.progressAfter),
                    knownInputSize(options.files), &bytesRead);
  // The work of a record in stored matrices: each cell goes through every matrix of the loop.
  const StoredMatrixRange loop =
      storedMatrixRange(options.analysis.loop, options.analysis.determinantLimit);
  const auto matricesPerCell = static_cast<uint64_t>(loop.last - loop.first + 1);
  auto workOf = [&](const Batch& batch) { return batch.cellsRead * matricesPerCell; };
  uint64_t workDone = 0;
  Tally tally;
  try {
    TextBuffer header;
    writer->begin(header);
    writeOutput(header.view());
    PipelineSettings settings;
    settings.analysis = options.analysis;
    settings.screening = options.output.screening;
    settings.threads = options.threads;
    settings.stopRequested = [] { return stopSignal != 0; };
    settings.notice = [&](const std::string& text) {
      progress.clear();
      message(text);
    };
    settings.whenRead = [&](const Batch& batch) { progress.read(workOf(batch)); };
    runPipeline(input, *writer, settings, [&](const Batch& batch) {
      for (const std::string& fileError : batch.fileErrors) {
        progress.clear();
        message(fileError);
      }
      progress.beforeOutput();
      writeOutput(batch.output.view(), batch.recordEnds);
      tally.add(batch.tally);
      workDone += workOf(batch);
      progress.update(tally.records, workDone);
      if (stopSignal != 0) throw Stopped();
    });
  } catch (const WriteError& error) {
    progress.clear();
    message(std::string("error: ") + error.what());
    return 1;
  } catch (const Stopped&) {
  }
  TextBuffer closing;
  writer->end(tally, closing);
  try {
    writeOutput(closing.view());
  } catch (const WriteError& error) {
    progress.clear();
    message(std::string("error: ") + error.what());
    return 1;
  }
  if (stopSignal != 0) {
    const int signal = stopSignal;
    progress.clear();
    message(std::string("stopped by ") + signalName(signal) + "; every record written is whole");
    message(summary(tally, options.files.size()));
    return 128 + signal;
  }
  progress.clear();
  message(summary(tally, options.files.size()));
  return tally.errors > 0 ? 1 : 0;
}

}  // namespace

int runBatch(int argc, const char* const* argv) {
  try {
    const CommandLine commandLine = parseCommandLine(argc, argv);
    if (!commandLine.options) {
      if (!writeAll(STDOUT_FILENO, commandLine.out)) return 1;
      writeAll(STDERR_FILENO, commandLine.err);
      return commandLine.status;
    }
    return run(*commandLine.options);
  } catch (const std::bad_alloc&) {
    message("error: out of memory");
  } catch (const std::exception& error) {
    message(std::string("error: ") + error.what());
  }
  return 1;
}

}  // namespace durnix::batch

// durnix-batch from its command line to its exit status.
#include "batch/program.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// Writes all of `text` to the file descriptor; false when the write fails (errno says why).
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void writeOutput(std::string_view text) {
  if (!writeAll(STDOUT_FILENO, text)) {
    throw WriteError(std::string("cannot write to standard output: ") + std::strerror(errno));
  }
}

void message(const std::string& text) {
  // Nothing is left to tell the user when standard error itself fails.
  [[maybe_unused]] const bool written = writeAll(STDERR_FILENO, "durnix-batch: " + text + "\n");
}

std::string plural(uint64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string summary(const Tally& tally, size_t files) {
  std::string text = plural(files, "file", "files");
  if (tally.unreadableFiles > 0)
    text += " (" + std::to_string(tally.unreadableFiles) + " not read)";
  const uint64_t cells = tally.records - tally.unreadableFiles;
  text += ", " + plural(cells, "cell", "cells") + ": " + std::to_string(tally.analysed) +
          " analysed, " + plural(tally.results, "result", "results") + ", " +
          plural(tally.errors - tally.unreadableFiles, "error", "errors") + ", " +
          std::to_string(tally.skipped) + " skipped";
  return text;
}

int run(const BatchOptions& options) {
  std::atomic<uint64_t> bytesRead{0};
  InputFiles input(options.files, options.input, options.userMatrix, &bytesRead);
  input.setVerbose(options.verbose);
  const std::unique_ptr<RecordWriter> writer = makeWriter(options.output);
  Progress progress(progressOnStandardError(options.quiet, options.progressAfter),
                    knownInputSize(options.files), &bytesRead);
  // The work of a record in stored matrices: each cell goes through every matrix of the loop.
  const StoredMatrixRange loop =
      storedMatrixRange(options.analysis.loop, options.analysis.determinantLimit);
  const auto matricesPerCell = static_cast<uint64_t>(loop.last - loop.first + 1);
  auto workOf = [&](const Batch& batch, bool read) {
    uint64_t cells = 0;
    for (size_t i = 0; i < batch.count; ++i) {
      const CellRecord& record = batch.records[i];
      if (read ? record.kind == RecordKind::cell : record.hasCell()) ++cells;
    }
    return cells * matricesPerCell;
  };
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
    settings.whenRead = [&](const Batch& batch) { progress.read(workOf(batch, true)); };
    runPipeline(input, *writer, settings, [&](const Batch& batch) {
      for (const std::string& fileError : batch.fileErrors) {
        progress.clear();
        message(fileError);
      }
      progress.beforeOutput();
      writeOutput(batch.output.view());
      tally.add(batch.tally);
      workDone += workOf(batch, false);
      progress.update(tally.records, workDone);
    });
  } catch (const WriteError& error) {
    progress.clear();
    message(std::string("error: ") + error.what());
    return 1;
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

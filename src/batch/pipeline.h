// The worker pool: a reader, workers that analyse and write, and the output in input order,
// with a bounded number of records in flight so that memory stays flat.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "batch/writers.h"
#include "formats/input_files.h"
#include "screening/screening.h"

namespace durnix::batch {

// A run of consecutive records and what the writer made of them.
struct Batch {
  size_t sequence = 0;              // the batch's place in the input, from 0
  std::vector<CellRecord> records;  // the first `count` are in use; the rest keep their storage
  size_t count = 0;
  // The records that were cells as read (a table row is read on by a worker, and may then
  // fail), for the progress line's work.
  size_t cellsRead = 0;
  TextBuffer output;
  std::vector<size_t> recordEnds;  // where each record's text ends in the output
  Tally tally;
  std::vector<std::string> fileErrors;  // "file: reason" for every file that could not be read
};

struct PipelineSettings {
  Settings analysis;
  screening::ScreeningSettings screening;  // its pre-reduction changes the analysis
  int threads = 1;            // analysing threads; 1 runs everything on the calling thread
  size_t batchRecords = 128;  // records a batch at most
  // The output of the batches in flight together, about: a batch holds fewer records when
  // each record writes much (a cell loop writes one object a stored matrix).
  size_t bytesInFlight = 64u << 20;
  // True when the run is to end: no record is read after it, and the batches in hand end it.
  std::function<bool()> stopRequested = [] { return false; };
  // Told what the run had to do without (a thread that did not start).
  std::function<void(const std::string&)> notice = [](const std::string&) {};
  // Called on the reading thread with each batch as it is read, before its analysis (the
  // progress line counts the work read ahead of the output).
  std::function<void(const Batch&)> whenRead;
};

// Receives each batch, in input order, on the calling thread. It may throw to end the run.
using BatchSink = std::function<void(const Batch&)>;

// Reads every record of `input`, analyses it, writes it with `writer` and hands the batches to
// `sink` in input order. An exception from the sink or from any thread ends the run and is
// rethrown here once every thread has stopped. Threads that cannot be started are left out
// (with a notice); when no analysing thread starts, the run ends with an exception.
void runPipeline(InputFiles& input, const RecordWriter& writer, const PipelineSettings& settings,
                 const BatchSink& sink);

}  // namespace durnix::batch

// The worker pool: batches in input order on any number of threads, file errors collected,
// and an exception of the output ending the run without leaving a thread behind.
#include "batch/pipeline.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "formats/reader_support.h"
#include "support/scratch_directory.h"

namespace durnix::batch {
namespace {

using formats::test::fixture;

// A data file of `count` cells that differ from each other.
std::string writeCells(const test_support::ScratchDirectory& directory, size_t count) {
  // The first edge steps through 300 values while beta and the lattice letter both step through 7,
  // so a row recurs only after 2100 rows and the 2000 of the order test all differ. Row 8, for
  // example, has edge 5.08, beta 96 and letter C.
  std::string cells;
  for (size_t n = 0; n < count; ++n) {
    cells += std::to_string(5 + 0.01 * static_cast<double>(n % 300)) + " 6 7 90 " +
             std::to_string(95 + static_cast<double>(n % 7)) + " 90 " + "PCIFABR"[n % 7] + "\n";
  }
  directory.write("cells.dat", cells);
  return (directory.path() / "cells.dat").string();
}

struct Collected {
  std::string output;
  std::vector<size_t> sequences;
  std::vector<std::string> fileErrors;
  Tally tally;
};

// Reader, writer and settings are built anew for each call, so runs can differ only in the thread
// count and the batch size. The callback appends in the order it is called, which makes the
// collected output and sequences show any batch delivered out of turn.
Collected runWith(const std::vector<std::string>& files, int threads, size_t batchRecords) {
  InputFiles input(files, InputFormat::automatic, TransformMatrix::identity());
  OutputSettings output;
  output.format = OutputFormat::jsonl;
  const std::unique_ptr<RecordWriter> writer = makeWriter(output);
  PipelineSettings settings;
  settings.threads = threads;
  settings.batchRecords = batchRecords;
  Collected collected;
  runPipeline(input, *writer, settings, [&](const Batch& batch) {
    collected.output += batch.output.view();
    collected.sequences.push_back(batch.sequence);
    collected.fileErrors.insert(collected.fileErrors.end(), batch.fileErrors.begin(),
                                batch.fileErrors.end());
    collected.tally.add(batch.tally);
  });
  return collected;
}

TEST(RunPipeline, BatchesInInputOrderOnAnyNumberOfThreads) {
  test_support::ScratchDirectory directory;
  const std::string cells = writeCells(directory, 2000);
  const std::vector<std::string> files = {cells, fixture("no-such-file.dat"), cells};
  const Collected one = runWith(files, 1, 7);
  // Twice 2000 cells and one record for the file that cannot be opened, which takes its place
  // between them.
  EXPECT_EQ(one.tally.records, 4001u);
  EXPECT_EQ(one.tally.unreadableFiles, 1u);
  EXPECT_EQ(one.fileErrors,
            std::vector<std::string>{fixture("no-such-file.dat") +
                                     ": cannot be opened: No such file or directory"});
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    const Collected many = runWith(files, threads, 7);
    // Compared with == inside EXPECT_TRUE so that a failure does not print both outputs in full.
    EXPECT_TRUE(many.output == one.output);
    EXPECT_EQ(many.fileErrors, one.fileErrors);
    EXPECT_EQ(many.tally.results, one.tally.results);
    EXPECT_EQ(many.tally.errors, one.tally.errors);
    // Rounded up: 571 full batches and a last one of 4 records make 572. Batches cut at the file
    // boundaries would give 286 + 1 + 286 = 573, so this also checks that a batch runs on into the
    // next file.
    ASSERT_EQ(many.sequences.size(), (4001u + 6) / 7);
    for (size_t k = 0; k < many.sequences.size(); ++k) EXPECT_EQ(many.sequences[k], k);
  }
}

TEST(RunPipeline, AnExceptionOfTheOutputEndsTheRun) {
  test_support::ScratchDirectory directory;
  const std::string cells = writeCells(directory, 5000);
  for (int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    InputFiles input({cells}, InputFormat::automatic, TransformMatrix::identity());
    const std::unique_ptr<RecordWriter> writer = makeWriter(OutputSettings{});
    PipelineSettings settings;
    settings.threads = threads;
    settings.batchRecords = 10;
    size_t written = 0;
    try {
      runPipeline(input, *writer, settings, [&](const Batch&) {
        // The 5000 cells make 500 batches of 10, so the third call fails with much of the input
        // still to come. The count must stay at 3 afterwards: no batch may be handed over once the
        // output has thrown.
        if (++written == 3) throw std::runtime_error("the disk is full");
      });
      FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "the disk is full");
    }
    EXPECT_EQ(written, 3u);
  }
}

}  // namespace
}  // namespace durnix::batch

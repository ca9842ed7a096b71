// The worker pool: a reader, workers that analyse and write, and the output in input order,
// with a bounded number of records in flight so that memory stays flat.
#include "batch/pipeline.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace durnix::batch {
namespace {

// Fills the batch with up to `size` next records; false when the input had none left or the
// run is to stop.
bool fillBatch(Batch& batch, InputFiles& input, size_t size, const PipelineSettings& settings) {
  batch.count = 0;
  batch.output.clear();
  batch.recordEnds.clear();
  batch.tally = Tally{};
  batch.fileErrors.clear();
  if (batch.records.size() < size) batch.records.resize(size);
  batch.cellsRead = 0;
  while (batch.count < size && !settings.stopRequested() &&
         input.next(batch.records[batch.count])) {
    if (batch.records[batch.count].kind == RecordKind::cell) ++batch.cellsRead;
    ++batch.count;
  }
  return batch.count > 0;
}

// How many records a batch takes so that its output stays near `bytes`, from what the
// records written so far took (`perRecord`, 0 before the first batch) or, before that, from
// the stored matrices of the cell loop, each of which writes an object or a set of rows.
class BatchSize {
 public:
  BatchSize(const PipelineSettings& settings, size_t bytes) : settings_(settings), bytes_(bytes) {
    const StoredMatrixRange range =
        storedMatrixRange(settings.analysis.loop, settings.analysis.determinantLimit);
    prior_ = static_cast<size_t>(range.last - range.first + 1) * kBytesAStoredMatrix;
  }
  size_t records() const {
    const size_t seen = perRecord_.load(std::memory_order_relaxed);
    const size_t each = std::max<size_t>(seen == 0 ? prior_ : seen, 1);
    return std::clamp<size_t>(bytes_ / each, 1, settings_.batchRecords);
  }
  // A batch was written: its records' output per record.
  void written(const Batch& batch) {
    if (batch.count > 0) {
      perRecord_.store(batch.output.size() / batch.count + 1, std::memory_order_relaxed);
    }
  }

 private:
  // About what one stored matrix's analysis of a cell writes in the largest format.
  static constexpr size_t kBytesAStoredMatrix = 1536;
  const PipelineSettings& settings_;
  size_t bytes_, prior_ = 0;
  std::atomic<size_t> perRecord_{0};
};

// Analyses and writes the records of one batch.
void processBatch(Batch& batch, const RecordWriter& writer, const Settings& settings,
                  const screening::ScreeningSettings& screening) {
  for (size_t i = 0; i < batch.count; ++i) {
    CellRecord& record = batch.records[i];
    finishRecord(record);  // a table row the reading thread left to be read here
    if (record.kind == RecordKind::fileError) {
      batch.fileErrors.push_back(record.place + ": " + record.message);
    }
    for (const FileNotice& notice : record.notices) batch.fileErrors.push_back(notice.text);
    if (record.kind != RecordKind::cell) {
      writer.write(record, nullptr, batch.output, batch.tally);
      batch.recordEnds.push_back(batch.output.size());
      continue;
    }
    Analysis analysis;
    try {
      analysis = screening::analyseRecord(record.input, settings, screening);
    } catch (const std::exception& error) {
      record.kind = RecordKind::analysisError;
      record.message = std::string("the analysis failed: ") + error.what();
      writer.write(record, nullptr, batch.output, batch.tally);
      batch.recordEnds.push_back(batch.output.size());
      continue;
    }
    writer.write(record, &analysis, batch.output, batch.tally);
    batch.recordEnds.push_back(batch.output.size());
  }
}

// A buffer that once held a batch far larger than the bound gives its memory back.
void trimOutput(Batch& batch, size_t bytes) {
  if (batch.output.capacity() > 4 * bytes + (1u << 16)) batch.output.release();
}

// A queue of batches that a closed state wakes every waiter of.
class BatchQueue {
 public:
  void push(Batch* batch) {
    {
      std::lock_guard lock(mutex_);
      batches_.push_back(batch);
    }
    ready_.notify_one();
  }
  // The next batch; null once the queue is closed and empty.
  // The next batch; null once the queue is closed and empty, or once the queue's threads
  // from number `keep` on are to stop and `thread` is one of them.
  Batch* pop(size_t thread = 0) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !batches_.empty() || closed_ || thread >= keep_; });
    if (batches_.empty() || thread >= keep_) return nullptr;
    Batch* batch = batches_.front();
    batches_.pop_front();
    return batch;
  }
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    ready_.notify_all();
  }
  // The threads numbered `keep` and above take no more batches.
  void keepThreads(size_t keep) {
    {
      std::lock_guard lock(mutex_);
      keep_ = keep;
    }
    ready_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch*> batches_;
  bool closed_ = false;
  size_t keep_ = SIZE_MAX;
};

// The finished batches by sequence number, taken in order by the writing thread.
class FinishedBatches {
 public:
  void put(size_t sequence, Batch* batch) {
    {
      std::lock_guard lock(mutex_);
      batches_[sequence] = batch;
    }
    ready_.notify_all();
  }
  // Every batch has been numbered: there are `total`.
  void setTotal(size_t total) {
    {
      std::lock_guard lock(mutex_);
      total_ = total;
    }
    ready_.notify_all();
  }
  void cancel() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    ready_.notify_all();
  }
  // Batch `sequence`; null when there is none (the end, or the run was cancelled).
  Batch* take(size_t sequence) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] {
      return cancelled_ || batches_.count(sequence) > 0 || (total_ && sequence >= *total_);
    });
    const auto found = batches_.find(sequence);
    if (cancelled_ || found == batches_.end()) return nullptr;
    Batch* batch = found->second;
    batches_.erase(found);
    return batch;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::map<size_t, Batch*> batches_;
  std::optional<size_t> total_;
  bool cancelled_ = false;
};

// The first exception of any thread.
class FirstError {
 public:
  void keep(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = error;
  }
  void rethrow() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
};

void runOnThisThread(InputFiles& input, const RecordWriter& writer,
                     const PipelineSettings& settings, const BatchSink& sink) {
  Batch batch;
  BatchSize size(settings, settings.bytesInFlight);
  while (fillBatch(batch, input, size.records(), settings)) {
    if (settings.whenRead) settings.whenRead(batch);
    processBatch(batch, writer, settings.analysis, settings.screening);
    size.written(batch);
    sink(batch);
    trimOutput(batch, settings.bytesInFlight);
  }
}

void runOnWorkers(InputFiles& input, const RecordWriter& writer, const PipelineSettings& settings,
                  const BatchSink& sink) {
  // The output waits for the oldest batch; a worker held up on it (by a slow cell, or by the
  // scheduler on a busy machine) must not starve the others, so eight batches a worker may be
  // in flight. No more are made: the records in flight are bounded however long the input.
  const size_t inFlight = 8 * static_cast<size_t>(settings.threads) + 2;
  // Their output together stays near the bound: the batches take fewer records when each
  // record writes much.
  const size_t batchBytes = std::max<size_t>(settings.bytesInFlight / inFlight, 4096);
  BatchSize size(settings, batchBytes);
  std::vector<std::unique_ptr<Batch>> storage;
  BatchQueue free, work;
  for (size_t k = 0; k < inFlight; ++k) {
    storage.push_back(std::make_unique<Batch>());
    free.push(storage.back().get());
  }
  FinishedBatches finished;
  FirstError firstError;
  auto cancel = [&] {
    free.close();
    work.close();
    finished.cancel();
  };

  // A thread that cannot be started (no memory for its stack, a process limit) is left out.
  std::string notStarted;
  auto start = [&](std::vector<std::thread>& threads, auto body) {
    try {
      threads.emplace_back(body);
      return true;
    } catch (const std::system_error& error) {
      notStarted = error.what();
      return false;
    }
  };
  std::vector<std::thread> workers;
  for (size_t k = 0; k < static_cast<size_t>(settings.threads); ++k) {
    const bool started = start(workers, [&, k] {
      try {
        while (Batch* batch = work.pop(k)) {
          processBatch(*batch, writer, settings.analysis, settings.screening);
          size.written(*batch);
          finished.put(batch->sequence, batch);
        }
      } catch (...) {
        firstError.keep(std::current_exception());
        cancel();
      }
    });
    if (!started) break;
  }
  if (workers.empty()) throw std::runtime_error("cannot start a thread: " + notStarted);
  if (workers.size() < static_cast<size_t>(settings.threads)) {
    // The threads started have taken what the process may have (address space for their
    // stacks and memory pools, tasks): half of them stop again, so that the run has room for
    // its records and output.
    const size_t keep = workers.size() - workers.size() / 2;
    work.keepThreads(keep);
    for (size_t k = keep; k < workers.size(); ++k) workers[k].join();
    workers.resize(keep);
    settings.notice("the run goes on with " + std::to_string(keep) + " of " +
                    std::to_string(settings.threads) +
                    " analysing threads: no more could be started (" + notStarted + ")");
  }
  // The reader starts last: until it does, the workers wait without taking memory, so that
  // none of them runs short while the others are started.
  std::vector<std::thread> reader;
  const bool readerStarted = start(reader, [&] {
    size_t sequence = 0;
    try {
      while (Batch* batch = free.pop()) {
        if (!fillBatch(*batch, input, size.records(), settings)) break;
        if (settings.whenRead) settings.whenRead(*batch);
        batch->sequence = sequence++;
        work.push(batch);
      }
    } catch (...) {
      firstError.keep(std::current_exception());
      cancel();
    }
    work.close();
    finished.setTotal(sequence);
  });
  if (!readerStarted) {
    cancel();
    for (std::thread& worker : workers) worker.join();
    throw std::runtime_error("cannot start a thread: " + notStarted);
  }
  try {
    for (size_t sequence = 0;; ++sequence) {
      Batch* batch = finished.take(sequence);
      if (batch == nullptr) break;
      sink(*batch);
      trimOutput(*batch, batchBytes);
      free.push(batch);
    }
  } catch (...) {
    firstError.keep(std::current_exception());
    cancel();
  }
  reader[0].join();
  for (std::thread& worker : workers) worker.join();
  firstError.rethrow();
}

}  // namespace

void runPipeline(InputFiles& input, const RecordWriter& writer, const PipelineSettings& settings,
                 const BatchSink& sink) {
  if (settings.threads <= 1) return runOnThisThread(input, writer, settings, sink);
  runOnWorkers(input, writer, settings, sink);
}

}  // namespace durnix::batch

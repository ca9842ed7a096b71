// The worker pool: a reader, workers that analyse and write, and the output in input order,
// with a bounded number of records in flight so that memory stays flat.
#include "batch/pipeline.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace durnix::batch {
namespace {

// Fills the batch with the next records; false when the input had none left.
bool fillBatch(Batch& batch, InputFiles& input, size_t size) {
  batch.count = 0;
  batch.output.clear();
  batch.tally = Tally{};
  batch.fileErrors.clear();
  if (batch.records.size() < size) batch.records.resize(size);
  while (batch.count < size && input.next(batch.records[batch.count])) ++batch.count;
  return batch.count > 0;
}

// Analyses and writes the records of one batch.
void processBatch(Batch& batch, const RecordWriter& writer, const Settings& settings,
                  const screening::ScreeningSettings& screening) {
  for (size_t i = 0; i < batch.count; ++i) {
    CellRecord& record = batch.records[i];
    if (record.kind == RecordKind::fileError) {
      batch.fileErrors.push_back(record.place + ": " + record.message);
    }
    for (const FileNotice& notice : record.notices) batch.fileErrors.push_back(notice.text);
    if (record.kind != RecordKind::cell) {
      writer.write(record, nullptr, batch.output, batch.tally);
      continue;
    }
    Analysis analysis;
    try {
      analysis = screening::analyseRecord(record.input, settings, screening);
    } catch (const std::exception& error) {
      record.kind = RecordKind::analysisError;
      record.message = std::string("the analysis failed: ") + error.what();
      writer.write(record, nullptr, batch.output, batch.tally);
      continue;
    }
    writer.write(record, &analysis, batch.output, batch.tally);
  }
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
  Batch* pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return !batches_.empty() || closed_; });
    if (batches_.empty()) return nullptr;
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

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Batch*> batches_;
  bool closed_ = false;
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
  while (fillBatch(batch, input, settings.batchRecords)) {
    if (settings.whenRead) settings.whenRead(batch);
    processBatch(batch, writer, settings.analysis, settings.screening);
    sink(batch);
  }
}

void runOnWorkers(InputFiles& input, const RecordWriter& writer, const PipelineSettings& settings,
                  const BatchSink& sink) {
  // The output waits for the oldest batch; a worker held up on it (by a slow cell, or by the
  // scheduler on a busy machine) must not starve the others, so eight batches a worker may be
  // in flight. No more are made: the records in flight are bounded however long the input.
  const size_t inFlight = 8 * static_cast<size_t>(settings.threads) + 2;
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

  std::thread reader([&] {
    size_t sequence = 0;
    try {
      while (Batch* batch = free.pop()) {
        if (!fillBatch(*batch, input, settings.batchRecords)) break;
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
  std::vector<std::thread> workers;
  for (int k = 0; k < settings.threads; ++k) {
    workers.emplace_back([&] {
      try {
        while (Batch* batch = work.pop()) {
          processBatch(*batch, writer, settings.analysis, settings.screening);
          finished.put(batch->sequence, batch);
        }
      } catch (...) {
        firstError.keep(std::current_exception());
        cancel();
      }
    });
  }
  try {
    for (size_t sequence = 0;; ++sequence) {
      Batch* batch = finished.take(sequence);
      if (batch == nullptr) break;
      sink(*batch);
      free.push(batch);
    }
  } catch (...) {
    firstError.keep(std::current_exception());
    cancel();
  }
  reader.join();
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

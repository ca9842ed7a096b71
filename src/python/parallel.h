// Work over many items on C++ threads with the GIL released; the calling thread works too and
// checks between chunks for a signal (Ctrl-C), which ends the run early.
#pragma once

#include <pybind11/pybind11.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace durnix::python {

namespace py = pybind11;

// Runs work(chunk, begin, end) for every chunk [begin, end) of [0, count), `chunkSize` items a
// chunk, on `threads` threads, the calling thread among them; returns when every chunk is
// done. Called with the GIL held; releases it meanwhile. An exception from a chunk, or a
// signal handler's exception, ends the run and is raised here once every thread has stopped.
template <typename Work>
void forEachChunk(size_t count, size_t chunkSize, int threads, const Work& work) {
  const size_t chunks = (count + chunkSize - 1) / chunkSize;
  std::atomic<size_t> next{0};
  std::atomic<bool> cancelled{false};
  std::mutex errorMutex;
  std::exception_ptr error;
  const auto runChunks = [&](bool callingThread) {
    while (!cancelled.load(std::memory_order_relaxed)) {
      const size_t chunk = next.fetch_add(1, std::memory_order_relaxed);
      if (chunk >= chunks) return;
      try {
        work(chunk, chunk * chunkSize, std::min(count, (chunk + 1) * chunkSize));
      } catch (...) {
        std::lock_guard lock(errorMutex);
        if (!error) error = std::current_exception();
        cancelled = true;
        return;
      }
      if (callingThread) {
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() != 0) {
          std::lock_guard lock(errorMutex);
          if (!error) error = std::make_exception_ptr(py::error_already_set());
          cancelled = true;
          return;
        }
      }
    }
  };
  {
    py::gil_scoped_release release;
    std::vector<std::thread> workers;
    const size_t others =
        std::min(chunks, static_cast<size_t>(std::max(threads, 1))) - (chunks > 0);
    try {
      for (size_t k = 0; k < others; ++k) workers.emplace_back(runChunks, false);
    } catch (...) {
      // No thread could be started beyond those running: they and this one do the work.
    }
    runChunks(true);
    for (std::thread& worker : workers) worker.join();
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace durnix::python

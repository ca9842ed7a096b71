// The progress line on a terminal: cells done, rate and time left, for runs over a second.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace durnix::batch {

// The text of the progress line: "  120000 cells  150000 cells/s  0:05 left"; the time left
// only when the fraction of the input read is known (above 0).
std::string progressText(uint64_t cells, double seconds, double fractionRead);

class Progress {
 public:
  using Clock = std::chrono::steady_clock;

  // Shows the line on standard error only when `enabled` and standard error is a terminal.
  // `totalBytes` is the size of the input (0: not known) and `bytesRead` counts what has been
  // read of it.
  Progress(bool enabled, uint64_t totalBytes, const std::atomic<uint64_t>* bytesRead);
  // After `cells` records are written: redraws the line, at most four times a second and only
  // once the run has taken a second.
  void update(uint64_t cells);
  // Removes the line before another message.
  void clear();

 private:
  bool enabled_;
  uint64_t totalBytes_;
  const std::atomic<uint64_t>* bytesRead_;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDrawn_{};
  bool shown_ = false;
};

}  // namespace durnix::batch

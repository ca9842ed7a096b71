// The progress line on a terminal: cells done, rate and time left, for runs that take a while.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace durnix::batch {

// The text of the progress line: "  120000 cells  150000 cells/s  0:05 left"; the time left
// only when the share of the work done is known (above 0).
std::string progressText(uint64_t cells, double seconds, double fractionDone);

// Where the progress line goes and when it shows. The clock and the pause before the first
// line are the caller's, so that what counts as a long run is its choice.
struct ProgressDisplay {
  using Clock = std::chrono::steady_clock;

  bool onTerminal = false;        // the line is shown at all (standard error is a terminal)
  bool sharedWithOutput = false;  // the records are written to the same terminal
  Clock::duration after = std::chrono::seconds(1);  // no line before the run has taken this
  Clock::duration interval = std::chrono::milliseconds(250);  // between two redraws
  std::function<Clock::time_point()> now = [] { return Clock::now(); };
  std::function<void(std::string_view)> write;  // the line's bytes; standard error when empty
};

// The display on standard error: shown unless `quiet` when standard error is a terminal,
// shared with the output when standard output is that same terminal.
ProgressDisplay progressOnStandardError(bool quiet, ProgressDisplay::Clock::duration after);

// The work of a run is counted in stored matrices: a cell of a super-cell search costs as many
// analyses as the loop has matrices, a record without a cell none.
class Progress {
 public:
  // `totalBytes` is the size of the input (0: not known) and `bytesRead` counts what has been
  // read of it.
  Progress(ProgressDisplay display, uint64_t totalBytes, const std::atomic<uint64_t>* bytesRead);

  // The reader has taken records holding `work` stored matrices from the input. Any thread.
  void read(uint64_t work) { workRead_.fetch_add(work, std::memory_order_relaxed); }
  // Before records are written: the line leaves the row when they go to the same terminal,
  // so that they start at its first column.
  void beforeOutput();
  // After `cells` records holding `work` stored matrices in all are written: redraws the
  // line, once the run has taken the display's pause and at most once an interval. The time
  // left is the time so far scaled by the work still to do: the work read, divided by the
  // share of the input read, is the whole run's.
  void update(uint64_t cells, uint64_t work);
  // Removes the line before another message.
  void clear();

 private:
  void write(const std::string& text) const;

  ProgressDisplay display_;
  uint64_t totalBytes_;
  const std::atomic<uint64_t>* bytesRead_;
  std::atomic<uint64_t> workRead_{0};
  ProgressDisplay::Clock::time_point start_;
  ProgressDisplay::Clock::time_point lastDrawn_{};
  bool shown_ = false;
};

}  // namespace durnix::batch

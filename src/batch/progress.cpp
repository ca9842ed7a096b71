// The progress line on a terminal: cells done, rate and time left, for runs that take a while.
#include "batch/progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace durnix::batch {
namespace {

void writeToStandardError(std::string_view text) {
  // A progress line that cannot be shown is not worth stopping the run for.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

// Both descriptors write to the same terminal device.
bool sameTerminal(int one, int other) {
  struct stat first {};
  struct stat second {};
  return ::isatty(one) == 1 && ::isatty(other) == 1 && ::fstat(one, &first) == 0 &&
         ::fstat(other, &second) == 0 && first.st_rdev == second.st_rdev;
}

}  // namespace

std::string progressText(uint64_t cells, double seconds, double fractionDone) {
  char text[128];
  const double rate = seconds > 0 ? static_cast<double>(cells) / seconds : 0;
  int length = std::snprintf(text, sizeof text, "  %llu cells  %.0f cells/s",
                             static_cast<unsigned long long>(cells), rate);
  if (fractionDone > 0 && fractionDone <= 1) {
    const long left = static_cast<long>(seconds * (1 - fractionDone) / fractionDone + 0.5);
    length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length),
                            "  %ld:%02ld left", left / 60, left % 60);
  }
  return std::string(text, static_cast<size_t>(length));
}

ProgressDisplay progressOnStandardError(bool quiet, ProgressDisplay::Clock::duration after) {
  ProgressDisplay display;
  display.onTerminal = !quiet && ::isatty(STDERR_FILENO) == 1;
  display.sharedWithOutput = display.onTerminal && sameTerminal(STDOUT_FILENO, STDERR_FILENO);
  display.after = after;
  return display;
}

Progress::Progress(ProgressDisplay display, uint64_t totalBytes,
                   const std::atomic<uint64_t>* bytesRead)
    : display_(std::move(display)),
      totalBytes_(totalBytes),
      bytesRead_(bytesRead),
      start_(display_.now()) {}

void Progress::write(const std::string& text) const {
  if (display_.write) {
    display_.write(text);
  } else {
    writeToStandardError(text);
  }
}

void Progress::beforeOutput() {
  if (display_.sharedWithOutput) clear();
}

void Progress::update(uint64_t cells, uint64_t work) {
  if (!display_.onTerminal) return;
  const ProgressDisplay::Clock::time_point now = display_.now();
  if (now - start_ < display_.after) return;
  // A line cleared for the output comes back at once; a line that stands is redrawn at most
  // once an interval.
  if (shown_ && now - lastDrawn_ < display_.interval) return;
  lastDrawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  double fractionDone = 0;
  if (totalBytes_ > 0 && bytesRead_ != nullptr) {
    const double fractionRead =
        static_cast<double>(bytesRead_->load()) / static_cast<double>(totalBytes_);
    const uint64_t workRead = workRead_.load(std::memory_order_relaxed);
    // The reader runs ahead of the analysis; without a cell read yet, the bytes tell.
    fractionDone = workRead > 0
                       ? fractionRead * static_cast<double>(work) / static_cast<double>(workRead)
                       : fractionRead;
    fractionDone = std::min(fractionDone, 1.0);
  }
  write("\r" + progressText(cells, seconds, fractionDone) + "\x1b[K");
  shown_ = true;
}

void Progress::clear() {
  if (!shown_) return;
  write("\r\x1b[K");
  shown_ = false;
}

}  // namespace durnix::batch

// The progress line on a terminal: cells done, rate and time left, for runs over a second.
#include "batch/progress.h"

#include <unistd.h>

#include <cstdio>

namespace durnix::batch {
namespace {

void writeToStandardError(const std::string& text) {
  // A progress line that cannot be shown is not worth stopping the run for.
  [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, text.data(), text.size());
}

}  // namespace

std::string progressText(uint64_t cells, double seconds, double fractionRead) {
  char text[128];
  const double rate = seconds > 0 ? static_cast<double>(cells) / seconds : 0;
  int length = std::snprintf(text, sizeof text, "  %llu cells  %.0f cells/s",
                             static_cast<unsigned long long>(cells), rate);
  if (fractionRead > 0 && fractionRead <= 1) {
    const long left = static_cast<long>(seconds * (1 - fractionRead) / fractionRead + 0.5);
    length += std::snprintf(text + length, sizeof text - static_cast<size_t>(length),
                            "  %ld:%02ld left", left / 60, left % 60);
  }
  return std::string(text, static_cast<size_t>(length));
}

Progress::Progress(bool enabled, uint64_t totalBytes, const std::atomic<uint64_t>* bytesRead)
    : enabled_(enabled && ::isatty(STDERR_FILENO) == 1),
      totalBytes_(totalBytes),
      bytesRead_(bytesRead) {}

void Progress::update(uint64_t cells) {
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - lastDrawn_ < std::chrono::milliseconds(250)) {
    return;
  }
  lastDrawn_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double fraction =
      totalBytes_ > 0 && bytesRead_ != nullptr
          ? static_cast<double>(bytesRead_->load()) / static_cast<double>(totalBytes_)
          : 0;
  writeToStandardError("\r" + progressText(cells, seconds, fraction) + "\x1b[K");
  shown_ = true;
}

void Progress::clear() {
  if (!shown_) return;
  writeToStandardError("\r\x1b[K");
  shown_ = false;
}

}  // namespace durnix::batch

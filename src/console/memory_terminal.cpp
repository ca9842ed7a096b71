// An in-memory terminal for tests: queued keys and lines, every screen kept.
#include "console/memory_terminal.h"

namespace durnix {

std::optional<std::string> MemoryTerminal::next(const Screen& screen) {
  waits_.push_back(screen);
  if (input_.empty()) return std::nullopt;
  std::string item = std::move(input_.front());
  input_.pop_front();
  return item;
}

std::optional<std::string> MemoryTerminal::waitKey(const Screen& screen) { return next(screen); }

std::optional<std::string> MemoryTerminal::waitLine(Screen& screen) {
  std::optional<std::string> line = next(screen);
  if (line) screen.echoLine(*line);
  return line;
}

}  // namespace durnix

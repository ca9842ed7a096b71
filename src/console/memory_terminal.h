// An in-memory terminal for tests: queued keys and lines, every screen kept.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace durnix {

class MemoryTerminal : public Terminal {
 public:
  // Input is one queue in the order the program will ask for it.
  void queueKey(std::string key) { input_.push_back(std::move(key)); }
  void queueLine(std::string line) { input_.push_back(std::move(line)); }
  void queueKeys(const std::string& keys) {
    for (char c : keys) input_.emplace_back(1, c);
  }

  std::optional<std::string> waitKey(const Screen& screen) override;
  std::optional<std::string> waitLine(Screen& screen) override;
  void finish(const Screen& screen) override {
    finalScreen_ = screen;
    finished_ = true;
  }

  // The screen as it stood at each wait for input, in order.
  const std::vector<Screen>& waits() const { return waits_; }
  const Screen& finalScreen() const { return finalScreen_; }
  bool finished() const { return finished_; }
  size_t pendingInput() const { return input_.size(); }

 private:
  std::optional<std::string> next(const Screen& screen);

  std::deque<std::string> input_;
  std::vector<Screen> waits_;
  Screen finalScreen_;
  bool finished_ = false;
};

}  // namespace durnix

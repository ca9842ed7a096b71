// The scripted terminal: keys and lines from a byte stream, screens written as text.
#include "console/scripted_terminal.h"

#include <cerrno>
#include <cstring>

namespace durnix {

// Plays the terminal over two streams: each wait first writes the whole screen, then reads its key
// or line from input_. A failed write sets failed_ and throws, and finish checks that flag before
// it tries a last write.
void ScriptedTerminal::writeScreen(const Screen& screen) {
  const std::string text = screen.text() + "\f\n";
  // Cleared so that a stale errno is not reported as the cause.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), output_) == text.size() &&
      std::fflush(output_) == 0) {
    return;
  }
  const int cause = errno;
  failed_ = true;
  std::string message = "cannot write the screen to standard output";
  if (cause != 0) message += std::string(": ") + std::strerror(cause);
  throw FatalError(ErrorNumber::deviceIo, message);
}

void ScriptedTerminal::finish(const Screen& screen) {
  if (failed_) return;
  try {
    writeScreen(screen);
  } catch (const FatalError& error) {
    finishError_ = error;
  }
}

std::optional<std::string> ScriptedTerminal::waitKey(const Screen& screen) {
  writeScreen(screen);
  const int c = std::fgetc(input_);
  if (c == EOF) return std::nullopt;
  // Each byte is a key, so a carriage return and newline pair gives ENTER twice.
  if (c == '\n' || c == '\r') return std::string("\r");
  return std::string(1, static_cast<char>(c));
}

std::optional<std::string> ScriptedTerminal::waitLine(Screen& screen) {
  writeScreen(screen);
  std::string line;
  int c = std::fgetc(input_);
  // Only an end before the first byte counts as ended input; an unterminated last line is still
  // returned.
  if (c == EOF) return std::nullopt;
  while (c != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = std::fgetc(input_);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  screen.echoLine(line);
  return line;
}

}  // namespace durnix

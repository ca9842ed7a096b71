// The scripted terminal: keys and lines from a byte stream, screens written as text.
#include "console/scripted_terminal.h"

namespace durnix {

void ScriptedTerminal::writeScreen(const Screen& screen) {
  const std::string text = screen.text() + "\f\n";
  std::fwrite(text.data(), 1, text.size(), output_);
  std::fflush(output_);
}

std::optional<std::string> ScriptedTerminal::waitKey(const Screen& screen) {
  writeScreen(screen);
  const int c = std::fgetc(input_);
  if (c == EOF) return std::nullopt;
  if (c == '\n' || c == '\r') return std::string("\r");
  return std::string(1, static_cast<char>(c));
}

std::optional<std::string> ScriptedTerminal::waitLine(Screen& screen) {
  writeScreen(screen);
  std::string line;
  int c = std::fgetc(input_);
  if (c == EOF) return std::nullopt;
  while (c != EOF && c != '\n') {
    line.push_back(static_cast<char>(c));
    c = std::fgetc(input_);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  screen.printItem(line);
  return line;
}

}  // namespace durnix

// Fuzz target: whole program runs on the in-memory terminal, driven by fuzzed keys and lines.
//
// The input:
//   byte 0    the set-up:
//             bits 0-1  the command line: 0 none; 1 names the data file written from the
//                       bytes that follow; 2 names a file that does not exist; 3 names a
//                       directory
//             bit 2     DURNIX.LIS is a directory, so that the listing cannot be created
//             bit 3     as on the interactive terminal: the keys come from the bytes
//                       through the keyboard decoder, and lines are typed key by key into
//                       the line editor, instead of arriving whole
//             bit 4     the command line starts with blanks (and is only blanks when it
//                       names nothing)
//   byte 1    (data file only) the length n of the data file, then its n bytes
//   the rest  the keys and lines, taken as the program asks for them: a key is one byte (a NUL
//             and the byte after it make a function or cursor key; line feed and carriage
//             return are ENTER); a line is the bytes up to the next line feed. With bit 3,
//             the bytes are what a terminal sends, decoded into keys.
// Input ends at the end of the bytes, after 200 keys and lines, or at the first wait after the
// program has printed 50 000 items (about four full test runs), so that every run ends soon.
// A run that goes on printing without a wait is cut at 100 000 items: a super-cell test run
// (T -1) asks for nothing while it prints 650 000 items, and with the listing open it writes
// 10 MB, which under the sanitizers on a busy machine takes longer than the fuzzer's time
// limit. Each run has a scratch directory of its own, removed afterwards.
//
// Checked at every wait and at the end: the cursor within the 25 x 80 screen, every cell's
// colour 0..31 and character printable; the exit status 0, 1 or 3 with the matching report on
// the error stream, and for the error numbers the set-up can explain (not for a run cut short).
// With DURNIX_FUZZ_TRACE set in the environment, each run's end and last screen are written to the
// error stream.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_decoder.h"
#include "console/line_editor.h"
#include "console/memory_terminal.h"
#include "console/program_exit.h"
#include "console/screen.h"
#include "driver/program.h"
#include "fuzz_check.h"

namespace {

using durnix::Screen;
using durnix::fuzz::check;
using durnix::fuzz::fail;

constexpr int kMaxInputs = 200;
// About four full test runs (T 0 prints some 11 600 items).
constexpr long kPrintBudget = 50000;
// A run that prints more is cut short.
constexpr long kPrintLimit = 100000;
constexpr int kGuardStatus = 3;

// Thrown from the terminal to cut a run short; the program does not catch it.
struct RunCut {};

enum class CommandLine { none, dataFile, missingFile, directory };

struct SetUp {
  CommandLine commandLine = CommandLine::none;
  bool listingBlocked = false;
  bool lineEditor = false;
  bool leadingBlanks = false;
  std::string dataFile;
};

std::string hex(unsigned char c) {
  static const char digits[] = "0123456789abcdef";
  return {'0', 'x', digits[c >> 4], digits[c & 15]};
}

void checkScreen(const Screen& screen, const char* when) {
  auto at = [when](int row, int column) {
    return "row " + std::to_string(row) + ", column " + std::to_string(column) + " (" + when + ")";
  };
  if (screen.row() < 1 || screen.row() > Screen::kRows || screen.column() < 1 ||
      screen.column() > Screen::kColumns) {
    fail("the cursor at " + at(screen.row(), screen.column()));
  }
  check(screen.colour() >= 0 && screen.colour() <= 31, "current colour out of 0..31");
  for (int row = 1; row <= Screen::kRows; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const durnix::ScreenCell& cell = screen.cell(row, column);
      const auto c = static_cast<unsigned char>(cell.character);
      if (cell.colour > 31)
        fail("colour " + std::to_string(cell.colour) + " at " + at(row, column));
      if (c < 0x20 || c > 0x7e)
        fail("character " + hex(c) + " not printable at " + at(row, column));
    }
  }
}

// The keys and lines of the input, decoded as the program asks for them.
class InputStream {
 public:
  InputStream(std::string_view bytes, bool terminalBytes)
      : bytes_(bytes), terminalBytes_(terminalBytes) {}

  std::optional<std::string> key() {
    if (terminalBytes_) return decodedKey();
    if (!take()) return std::nullopt;
    const char c = bytes_[position_++];
    if (c == '\n' || c == '\r') return std::string(durnix::kEnterKey);
    if (c == '\0' && position_ < bytes_.size()) return std::string{'\0', bytes_[position_++]};
    return std::string(1, c);
  }

  std::optional<std::string> line() {
    if (!take()) return std::nullopt;
    const size_t end = std::min(bytes_.find('\n', position_), bytes_.size());
    std::string text(bytes_.substr(position_, end - position_));
    position_ = std::min(end + 1, bytes_.size());
    return text;
  }

  int taken() const { return taken_; }

 private:
  bool take() {
    if (taken_ >= kMaxInputs || position_ >= bytes_.size()) return false;
    ++taken_;
    return true;
  }

  // The next key the keyboard decoder makes of the bytes; the end of the bytes is a pause.
  std::optional<std::string> decodedKey() {
    while (decoded_.empty()) {
      if (position_ < bytes_.size()) {
        decoder_.feed(static_cast<unsigned char>(bytes_[position_++]), decoded_);
      } else if (decoder_.pending()) {
        decoder_.pause(decoded_);
      } else {
        return std::nullopt;
      }
    }
    if (taken_ >= kMaxInputs) return std::nullopt;
    ++taken_;
    std::string key = std::move(decoded_.front());
    decoded_.erase(decoded_.begin());
    return key;
  }

  std::string_view bytes_;
  bool terminalBytes_;
  size_t position_ = 0;
  int taken_ = 0;
  durnix::KeyDecoder decoder_;
  std::vector<std::string> decoded_;
};

// The in-memory terminal fed from the input stream, checking the screen at every wait.
class CheckedTerminal : public durnix::MemoryTerminal {
 public:
  CheckedTerminal(std::string_view input, bool lineEditor)
      : input_(input, lineEditor), lineEditor_(lineEditor) {}

  std::optional<std::string> waitKey(const Screen& screen) override {
    checkScreen(screen, "waiting for a key");
    if (std::optional<std::string> key = nextKey()) queueKey(std::move(*key));
    return MemoryTerminal::waitKey(screen);
  }

  std::optional<std::string> waitLine(Screen& screen) override {
    checkScreen(screen, "waiting for a line");
    if (!lineEditor_) {
      if (std::optional<std::string> line = budgetLeft() ? input_.line() : std::nullopt) {
        queueLine(std::move(*line));
      }
      return MemoryTerminal::waitLine(screen);
    }
    durnix::LineEditor editor(screen.row(), screen.column());
    while (true) {
      editor.draw(screen);
      checkScreen(screen, "editing a line");
      const std::optional<std::string> key = nextKey();
      if (!key) return std::nullopt;
      if (editor.feed(*key)) break;
    }
    editor.draw(screen);
    return editor.text();
  }

  void showProgress(const Screen&) override {
    if (++prints_ > kPrintLimit) throw RunCut{};
  }

  void finish(const Screen& screen) override {
    checkScreen(screen, "at the end");
    ++finishCalls_;
    MemoryTerminal::finish(screen);
  }

  int inputsTaken() const { return input_.taken(); }
  int finishCalls() const { return finishCalls_; }
  long prints() const { return prints_; }

 private:
  bool budgetLeft() const { return prints_ <= kPrintBudget; }
  std::optional<std::string> nextKey() { return budgetLeft() ? input_.key() : std::nullopt; }

  InputStream input_;
  bool lineEditor_;
  long prints_ = 0;
  int finishCalls_ = 0;
};

// A fresh directory under the temporary directory, removed with everything in it.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "durnix-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch directory");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

SetUp readSetUp(std::string_view& bytes) {
  SetUp setUp;
  if (bytes.empty()) return setUp;
  const auto flags = static_cast<unsigned char>(bytes.front());
  bytes.remove_prefix(1);
  setUp.commandLine = static_cast<CommandLine>(flags & 3);
  setUp.listingBlocked = (flags & 4) != 0;
  setUp.lineEditor = (flags & 8) != 0;
  setUp.leadingBlanks = (flags & 16) != 0;
  if (setUp.commandLine == CommandLine::dataFile && !bytes.empty()) {
    const size_t length =
        std::min<size_t>(static_cast<unsigned char>(bytes.front()), bytes.size() - 1);
    setUp.dataFile = std::string(bytes.substr(1, length));
    bytes.remove_prefix(1 + length);
  }
  return setUp;
}

std::string prepare(const SetUp& setUp, const std::filesystem::path& directory) {
  if (setUp.listingBlocked) std::filesystem::create_directory(directory / "DURNIX.LIS");
  std::string name;
  switch (setUp.commandLine) {
    case CommandLine::none:
      break;
    case CommandLine::dataFile:
      name = "cell.dat";
      std::ofstream(directory / name, std::ios::binary) << setUp.dataFile;
      break;
    case CommandLine::missingFile:
      name = "missing.dat";
      break;
    case CommandLine::directory:
      name = "cells";
      std::filesystem::create_directory(directory / name);
      break;
  }
  return (setUp.leadingBlanks ? "  " : "") + name;
}

// The error number of a fatal report "durnix: error N: what failed\n", the only line of the
// error stream.
int reportedErrorNumber(const std::string& errors) {
  const std::string prefix = "durnix: error ";
  if (errors.rfind(prefix, 0) != 0) fail("a fatal end reported as: " + errors);
  size_t end = prefix.size();
  int number = 0;
  while (end < errors.size() && end < prefix.size() + 4 && errors[end] >= '0' &&
         errors[end] <= '9') {
    number = number * 10 + (errors[end++] - '0');
  }
  if (end == prefix.size() || errors.compare(end, 2, ": ") != 0 || errors.size() <= end + 3 ||
      errors.find('\n') != errors.size() - 1) {
    fail("a fatal end reported as: " + errors);
  }
  return number;
}

// The error numbers a run of this set-up can end with.
bool explained(int number, const SetUp& setUp) {
  using durnix::ErrorNumber;
  auto is = [number](ErrorNumber known) { return number == static_cast<int>(known); };
  switch (setUp.commandLine) {
    case CommandLine::missingFile:
      return is(ErrorNumber::fileNotFound);
    case CommandLine::directory:
      return is(ErrorNumber::deviceIo);
    case CommandLine::none:
    case CommandLine::dataFile:
      break;
  }
  return is(ErrorNumber::arithmeticOverflow) || is(ErrorNumber::outOfMemory) ||
         (is(ErrorNumber::inputPastEnd) && setUp.commandLine == CommandLine::dataFile) ||
         (is(ErrorNumber::fileAccess) && setUp.listingBlocked);
}

void checkEnd(int status, const std::string& errors, const SetUp& setUp,
              const CheckedTerminal& terminal, const std::filesystem::path& directory) {
  check(terminal.finishCalls() == 1, "the terminal not told exactly once that the program ended");
  const bool startFails =
      setUp.commandLine == CommandLine::missingFile || setUp.commandLine == CommandLine::directory;
  if (startFails) {
    check(status == durnix::kFatalExitStatus, "a data file that cannot be read did not fail");
    check(terminal.inputsTaken() == 0, "input read before the data file failed");
  }
  switch (status) {
    case 0:
      check(errors.empty(), "a normal end with a report on the error stream");
      break;
    case durnix::kFatalExitStatus: {
      const int number = reportedErrorNumber(errors);
      if (!durnix::fuzz::isErrorNumber(number)) {
        fail("error number " + std::to_string(number) + " is not one of the program's");
      }
      if (!explained(number, setUp)) {
        fail("error " + std::to_string(number) + " from this set-up: " + errors);
      }
      break;
    }
    case kGuardStatus:
      check(errors.rfind("durnix: ", 0) == 0 && errors.rfind("durnix: error ", 0) != 0 &&
                errors.find('\n') == errors.size() - 1,
            "the reduction guard's stop not reported on the error stream");
      break;
    default:
      fail("exit status " + std::to_string(status));
  }
  // The listing's lines end with CR LF.
  const std::filesystem::path listing = directory / "DURNIX.LIS";
  if (!setUp.listingBlocked && std::filesystem::is_regular_file(listing)) {
    std::ifstream file(listing, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    for (size_t k = text.find('\n'); k != std::string::npos; k = text.find('\n', k + 1)) {
      check(k > 0 && text[k - 1] == '\r', "a listing line that does not end with CR LF");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const SetUp setUp = readSetUp(bytes);
  const ScratchDirectory directory;
  const std::string commandLine = prepare(setUp, directory.path());
  CheckedTerminal terminal(bytes, setUp.lineEditor);
  std::ostringstream errors;
  int status = 0;
  bool cut = false;
  try {
    status = durnix::runProgram(commandLine, terminal, directory.path(), errors);
  } catch (const RunCut&) {
    cut = true;
  }
  if (!cut) checkEnd(status, errors.str(), setUp, terminal, directory.path());
  static const bool trace = getenv("DURNIX_FUZZ_TRACE") != nullptr;
  if (trace && cut) {
    std::fprintf(stderr, "cut after %d inputs, %ld prints\n", terminal.inputsTaken(),
                 terminal.prints());
  } else if (trace) {
    std::fprintf(stderr, "status %d after %d inputs, %zu waits, %ld prints: %s\n", status,
                 terminal.inputsTaken(), terminal.waits().size(), terminal.prints(),
                 errors.str().c_str());
    std::fprintf(stderr, "%s", terminal.finalScreen().text().c_str());
  }
  return 0;
}

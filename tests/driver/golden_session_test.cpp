// A whole scripted session against committed screens, colours and listing: any changed byte
// of what the program shows or writes fails it. With DURNIX_UPDATE_GOLDEN=1 in the
// environment the test writes the files anew instead (review the difference before
// committing it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/scripted_terminal.h"
#include "driver/program.h"
#include "support/scratch_directory.h"

namespace durnix {
namespace {

// Replays a stored input script through the whole program in process and compares three results
// byte for byte with stored files: the screens as the scripted terminal printed them, a colour map
// of those screens, and the listing. The program talks to a recording terminal, which notes the
// colours of each screen it is handed and passes the call on to the scripted one. The printed
// screens can be read back only after the run, once the temporary stream is flushed and rewound.
const std::filesystem::path kGoldenDirectory = DURNIX_GOLDEN_DIR;

// A file that cannot be opened yields an empty string, which compareOrUpdate rejects for a stored
// file.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// One character a cell: blank for a blank cell, else its colour 0..31 as 0-9, a-v.
std::string colourRows(const Screen& screen) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuv";
  std::string all;
  for (int r = 1; r <= Screen::kRows; ++r) {
    std::string row;
    for (int c = 1; c <= Screen::kColumns; ++c) {
      const ScreenCell& cell = screen.cell(r, c);
      // The mask keeps the index inside the 32 digits: colour 17 gives 'h', and 33 would wrap to
      // '1'.
      row += cell.character == ' ' ? ' ' : kDigits[cell.colour & 31];
    }
    // On an all-blank row the search returns npos, and npos + 1 wraps to 0, so the whole row is
    // erased.
    row.erase(row.find_last_not_of(' ') + 1);
    all += row + "\n";
  }
  // A form feed on a line of its own ends each screen.
  return all + "\f\n";
}

// The scripted terminal, with the colours of every screen it shows kept beside it.
class ColourRecorder : public Terminal {
 public:
  explicit ColourRecorder(ScriptedTerminal& inner) : inner_(inner) {}
  std::optional<std::string> waitKey(const Screen& screen) override {
    // Recorded before forwarding, so the colours are those the program handed over; waitLine's
    // inner call could change its screen.
    colours_ += colourRows(screen);
    return inner_.waitKey(screen);
  }
  std::optional<std::string> waitLine(Screen& screen) override {
    colours_ += colourRows(screen);
    return inner_.waitLine(screen);
  }
  void finish(const Screen& screen) override {
    colours_ += colourRows(screen);
    inner_.finish(screen);
  }
  const std::string& colours() const { return colours_; }

 private:
  ScriptedTerminal& inner_;
  std::string colours_;
};

void compareOrUpdate(const std::string& name, const std::string& actual) {
  const std::filesystem::path path = kGoldenDirectory / name;
  const char* update = std::getenv("DURNIX_UPDATE_GOLDEN");
  if (update != nullptr && std::string(update) == "1") {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  const std::string expected = readFile(path);
  // A fatal assertion leaves only this function, so the caller's later comparisons still run.
  ASSERT_FALSE(expected.empty()) << path;
  if (actual == expected) return;
  size_t first = 0;
  // If one text is a prefix of the other, this stops at the shorter length.
  while (first < actual.size() && first < expected.size() && actual[first] == expected[first]) {
    ++first;
  }
  const size_t line = static_cast<size_t>(std::count(
                          expected.begin(), expected.begin() + static_cast<long>(first), '\n')) +
                      1;
  ADD_FAILURE() << name << " differs first at byte " << first << " (line " << line << ")\n"
                << "expected: " << expected.substr(first > 80 ? first - 80 : 0, 160) << "\n"
                << "actual:   " << actual.substr(first > 80 ? first - 80 : 0, 160);
}

TEST(GoldenSession, ScreensColoursAndListingStayTheSame) {
  test_support::ScratchDirectory directory;
  const std::filesystem::path input = kGoldenDirectory / "session.in";
  std::FILE* in = std::fopen(input.c_str(), "rb");
  ASSERT_NE(in, nullptr) << input;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  ScriptedTerminal scripted(in, out);
  ColourRecorder terminal(scripted);
  std::ostringstream errors;
  const int status = runProgram("", terminal, directory.path(), errors);
  std::fclose(in);
  std::fflush(out);
  // A stream open for update must be flushed or repositioned between writing and reading.
  std::rewind(out);
  std::string screens;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) screens.append(buffer, n);
  std::fclose(out);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors.str(), "");
  compareOrUpdate("session.screens", screens);
  compareOrUpdate("session.colours", terminal.colours());
  compareOrUpdate("session.lis", directory.read("DURNIX.LIS"));
}

}  // namespace
}  // namespace durnix

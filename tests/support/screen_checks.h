// Reading screens in tests: text and colour at a place, rows as text, searches over the
// screens seen at the waits for input, and the menu and prompt lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace durnix::test_support {

// The menu line on row 24: 79 characters in red.
inline constexpr std::string_view kMenuLine =
    "H = Help, C = Crit, D = Data, L = List, S = Super, T = Test, U = sUb, Q = Quit ";
// The continue prompt of a cell loop of several stored matrices, on row 24 from column 47.
inline constexpr std::string_view kLoopPrompt = "CONTINUE SUPER/SUB LOOP(Y/N):[Y]?";

// `length` characters of a row from a column (rows and columns from 1).
inline std::string textAt(const Screen& screen, int row, int column, size_t length) {
  return screen.rowText(row).substr(static_cast<size_t>(column - 1), length);
}

// The text stands at (row, column); with a colour given, every cell of it has that colour.
inline ::testing::AssertionResult hasText(const Screen& screen, int row, int column,
                                          std::string_view text, int colour = -1) {
  const std::string found = textAt(screen, row, column, text.size());
  if (found != text) {
    return ::testing::AssertionFailure()
           << "row " << row << " column " << column << " holds \"" << found << "\" instead of \""
           << text << "\"\n  row: \"" << screen.rowText(row) << "\"";
  }
  if (colour >= 0) {
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      const int actual = screen.cell(row, c).colour;
      if (actual != colour) {
        return ::testing::AssertionFailure()
               << "row " << row << " column " << c << " ('" << text[i] << "') has colour " << actual
               << " instead of " << colour;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

inline bool showsMenu(const Screen& screen) {
  return textAt(screen, 24, 1, kMenuLine.size()) == kMenuLine;
}
inline bool showsLoopPrompt(const Screen& screen) {
  return textAt(screen, 24, 47, kLoopPrompt.size()) == kLoopPrompt;
}

// The first row (1..25) that contains `text`, trailing blanks included, or 0.
inline int rowWith(const Screen& screen, std::string_view text) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    if (screen.rowText(r).find(text) != std::string::npos) return r;
  }
  return 0;
}

// The positions (0-based) of the waits whose screen contains `text`.
inline std::vector<size_t> waitsWith(const std::vector<Screen>& waits, std::string_view text) {
  std::vector<size_t> found;
  for (size_t k = 0; k < waits.size(); ++k) {
    if (rowWith(waits[k], text) != 0) found.push_back(k);
  }
  return found;
}

// The positions (0-based) of the waits at the continue prompt of a cell loop.
inline std::vector<size_t> loopPrompts(const std::vector<Screen>& waits) {
  std::vector<size_t> found;
  for (size_t k = 0; k < waits.size(); ++k) {
    if (showsLoopPrompt(waits[k])) found.push_back(k);
  }
  return found;
}

// Rows first..last of a screen, trailing blanks removed, each followed by a newline: compared
// with a raw literal that looks like the screen.
inline std::string screenRows(const Screen& screen, int first, int last) {
  std::string text;
  for (int r = first; r <= last; ++r) text += screen.trimmedRow(r) + "\n";
  return text;
}

// The text padded with blanks to a whole row, for comparisons that include trailing blanks.
inline std::string wholeRow(const std::string& text) {
  return text.size() >= Screen::kColumns ? text
                                         : text + std::string(Screen::kColumns - text.size(), ' ');
}

// The colours of columns first..last of a row, as a string of numbers for readable failures.
inline std::string coloursOf(const Screen& screen, int row, int first, int last) {
  std::string colours;
  for (int c = first; c <= last; ++c) {
    if (c > first) colours += ' ';
    colours += std::to_string(screen.cell(row, c).colour);
  }
  return colours;
}

// The expected colours for columns first..last, all the same colour.
inline std::string sameColour(int colour, int first, int last) {
  std::string colours;
  for (int c = first; c <= last; ++c) {
    if (c > first) colours += ' ';
    colours += std::to_string(colour);
  }
  return colours;
}

// The result screens among the screens at the waits for input, in order: a result stays on
// the screen over its own prompt and the cell-loop prompt, so consecutive waits that differ
// only on row 24 (the prompt row) are one result.
inline std::vector<Screen> resultScreens(const std::vector<Screen>& waits) {
  std::vector<Screen> results;
  std::string previous;
  for (const Screen& screen : waits) {
    const std::string rows = screenRows(screen, 1, 23);
    const bool repeated = rows == previous;
    previous = rows;
    if (screen.rowText(7).rfind(" === Transformation matrix", 0) != 0 || repeated) continue;
    results.push_back(screen);
  }
  return results;
}

}  // namespace durnix::test_support

// Free-format list input: numbers and texts of a typed line and of the data file.
#include "console/list_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace durnix {
namespace {

TEST(LeadingNumber, TheLongestLeadingPartThatFormsANumber) {
  struct Case {
    const char* item;
    double value;
  } cases[] = {
      {"", 0},
      {"12", 12},
      {"12abc", 12},
      {"   7.5", 7.5},
      {"-3", -3},
      {"+4", 4},
      {".5", 0.5},
      {"-.25x", -0.25},
      {"5.", 5},
      {"1 2", 1},
      {"abc", 0},
      {".", 0},
      {"-", 0},
      {"+.", 0},
      {"1e3", 1000},
      {"1.5E-2", 0.015},
      {"-2.5e+1", -25},
      {"2e", 2},
      {"2e+", 2},
      {"3E-x", 3},
      {"4e2.5", 400},
      {"0.125 ", 0.125},
      {"\t6", 6},
      {"90.00", 90},
      // Not decimal numbers: the C library would accept these, list input does not.
      {"inf", 0},
      {"-inf", 0},
      {"infinity", 0},
      {"nan", 0},
      {"NaN(1)", 0},
      {"0x10", 0},
      {"0x1p3", 0},
      {"-0x8", 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(leadingNumber(c.item), c.value) << '"' << c.item << '"';
  }
}

TEST(LineNumbers, ItemsAtCommasMissingItemsReadAsZero) {
  struct Case {
    const char* line;
    size_t count;
    std::vector<double> numbers;
  } cases[] = {
      {"", 1, {0}},
      {"", 3, {0, 0, 0}},
      {"1,2,3", 3, {1, 2, 3}},
      {"1,,3", 3, {1, 0, 3}},
      {"1", 3, {1, 0, 0}},
      {" 4 , 5 ,6", 3, {4, 5, 6}},
      {"1,2,3,4", 2, {1, 2}},
      {"x,2", 2, {0, 2}},
      {"12abc,7", 2, {12, 7}},
      {",", 2, {0, 0}},
      {"0.5,1e1,-3", 3, {0.5, 10, -3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lineNumbers(c.line, c.count), c.numbers) << '"' << c.line << '"';
  }
}

TEST(LineText, FirstItemUnquotedOrQuoted) {
  struct Case {
    const char* line;
    const char* text;
  } cases[] = {
      {"", ""},
      {"C", "C"},
      {"   C", "C"},  // leading blanks are not part of the item
      {"C  ", "C"},   // nor, for an unquoted item, trailing ones
      {"P,I", "P"},
      {"\"a,b\"", "a,b"},  // a comma inside quotes does not split
      {"  \"a,b\",c", "a,b"},
      {"\" P \"", " P "},  // quotes keep the blanks
      {"\"\"", ""},
      {"DURNIX.LIS", "DURNIX.LIS"},
  };
  for (const Case& c : cases) EXPECT_EQ(lineText(c.line), c.text) << '"' << c.line << '"';
}

TEST(SplitItems, QuotedItemsKeepTheirCommas) {
  EXPECT_EQ(splitItems("1,\"x,y\",  z  ,"), (std::vector<std::string>{"1", "x,y", "z", ""}));
}

// Reads the seven items of a data file: six numbers and the lattice symbol.
struct DataFileItems {
  std::vector<std::optional<double>> numbers;
  std::optional<std::string> symbol;
};

DataFileItems readSevenItems(const std::string& contents) {
  DataFileReader reader(contents);
  DataFileItems items;
  for (int k = 0; k < 6; ++k) items.numbers.push_back(reader.nextNumber());
  items.symbol = reader.nextText();
  return items;
}

TEST(DataFileReader, ReadsSixNumbersAndASymbol) {
  using Numbers = std::vector<std::optional<double>>;
  const Numbers cell = {5, 6.5, 7, 90, 91.25, 92};
  struct Case {
    const char* name;
    std::string contents;
    Numbers numbers;
    std::optional<std::string> symbol;
  } cases[] = {
      {"commas", "5,6.5,7,90,91.25,92,P", cell, "P"},
      {"blanks between numbers", "5 6.5  7 90 91.25 92 C\n", cell, "C"},
      {"line ends", "5\n6.5\n7\n90\n91.25\n92\nI\n", cell, "I"},
      {"CR LF and blanks around commas", "5 , 6.5 ,7,\r\n90,91.25,92,\r\nF\r\n", cell, "F"},
      {"quoted symbol", "5,6.5,7,90,91.25,92,\"R\"\n", cell, "R"},
      {"symbol ends at the line end", "5,6.5,7,90,91.25,92,A B\nP\n", cell, "A B"},
      {"trailing blanks of the symbol", "5,6.5,7,90,91.25,92,B   \n", cell, "B"},
      {"symbol on the next line", "5,6.5,7,90,91.25,92\n  X\n", cell, "X"},
      {"empty number item", "5,,7,90,91.25,92,P", {5, 0, 7, 90, 91.25, 92}, "P"},
      {"text before a number", "5,6.5abc,7,90,91.25,92,P", cell, "P"},
      {"no symbol", "5,6.5,7,90,91.25,92", cell, std::nullopt},
      {"no symbol after the last comma", "5,6.5,7,90,91.25,92,\n", cell, std::nullopt},
      {"ends after three numbers",
       "5,6.5,7\n",
       {5, 6.5, 7, std::nullopt, std::nullopt, std::nullopt},
       std::nullopt},
      {"empty file", "", Numbers(6, std::nullopt), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DataFileItems items = readSevenItems(c.contents);
    EXPECT_EQ(items.numbers, c.numbers);
    EXPECT_EQ(items.symbol, c.symbol);
  }
}

TEST(DataFileReader, QuotedSymbolKeepsCommasAndBlanks) {
  DataFileReader reader("\" a,b \",1");
  EXPECT_EQ(reader.nextText(), " a,b ");
  EXPECT_EQ(reader.nextNumber(), 1.0);
  EXPECT_EQ(reader.nextNumber(), std::nullopt);
}

// A quoted symbol ends at its closing quote or, when that is missing, at the line end: the
// line end and what follows it are not part of the symbol.
TEST(DataFileReader, AnUnclosedQuoteEndsAtTheLineEnd) {
  struct Case {
    const char* name;
    std::string contents;
    std::string symbol;
    std::optional<double> after;  // the number read after the symbol
  } cases[] = {
      {"newline", "\"F\n", "F", std::nullopt},
      {"CR LF", "\"F\r\n", "F", std::nullopt},
      {"carriage return", "\"F\r", "F", std::nullopt},
      {"end of the file", "\"F", "F", std::nullopt},
      {"a comma inside", "\"a,b\n", "a,b", std::nullopt},
      {"blanks kept up to the line end", "\" I \n", " I ", std::nullopt},
      {"the next line is read on", "\"C\n7,8\n", "C", 7},
      {"an empty symbol", "\"\n7\n", "", 7},
      {"a closed quote before the line end", "\"R\"\n7\n", "R", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileReader reader("10,10,10,90,90,90," + c.contents);
    for (int k = 0; k < 6; ++k) ASSERT_TRUE(reader.nextNumber().has_value());
    EXPECT_EQ(reader.nextText(), c.symbol);
    EXPECT_EQ(reader.nextNumber(), c.after);
  }
}

// The first part of a longer file (the reader of a huge data file holds only its first
// megabyte): an item that runs up to the cut may go on beyond it and is marked as cut; an
// item ended by a separator before the cut is complete.
TEST(DataFileReader, AnItemRunningIntoTheCutIsMarked) {
  struct Case {
    const char* name;
    std::string contents;
    bool number;  // read a number, else a text
    bool truncated;
    bool cut;
  } cases[] = {
      {"number up to the cut", "   12", true, true, true},
      {"number ended by a comma", "   12,", true, true, false},
      {"number ended by a blank", "12 ", true, true, false},
      {"number ended by a line end", "12\n", true, true, false},
      {"number at the end of a whole file", "12", true, false, false},
      {"quoted text up to the cut", "\"P", false, true, true},
      {"quoted text closed at the cut", "\"P\"", false, true, false},
      {"quoted text ended by the line end", "\"P\n", false, true, false},
      {"text up to the cut", "P  ", false, true, true},
      {"text ended by a comma", "P,", false, true, false},
      {"text at the end of a whole file", "P", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileReader reader(c.contents, c.truncated);
    EXPECT_EQ(reader.truncated(), c.truncated);
    EXPECT_FALSE(reader.lastItemCut()) << "before any item";
    if (c.number) {
      EXPECT_EQ(reader.nextNumber(), 12.0);
    } else {
      EXPECT_EQ(reader.nextText(), "P");
    }
    EXPECT_EQ(reader.lastItemCut(), c.cut);
  }
  // Blanks up to the cut: no item at all.
  DataFileReader blanks("  \n  ", true);
  EXPECT_EQ(blanks.nextNumber(), std::nullopt);
  EXPECT_FALSE(blanks.lastItemCut());
}

}  // namespace
}  // namespace durnix

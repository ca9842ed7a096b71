// The console: the screen, the keyboard and the program's files behind one object.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/list_input.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace durnix {

// A text file written item by item with no line width; every line ends with CR LF. Lines are
// buffered and written to the disk at each flush (the end of each result block), so that a
// killed program loses at most the block it was writing.
class ListingFile {
 public:
  ListingFile(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
  ~ListingFile();
  ListingFile(const ListingFile&) = delete;
  ListingFile& operator=(const ListingFile&) = delete;

  void write(std::string_view item);
  void writeNumber(double value);
  void writeUsing(std::string_view picture, double value);
  void endLine();
  // Writes the buffered lines to the disk.
  void flush();
  const std::string& name() const { return name_; }

 private:
  void check();

  std::FILE* file_;
  std::string name_;
};

class Console {
 public:
  // Files named by the program are looked up in `directory`.
  explicit Console(Terminal& terminal, std::filesystem::path directory = ".")
      : terminal_(terminal), directory_(std::move(directory)) {}

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }

  void clear() { screen_.clear(); }
  void moveTo(int row, int column) { screen_.moveTo(row, column); }
  void setColour(int colour) { screen_.setColour(colour); }
  // One text item.
  void print(std::string_view text);
  // One number in the plain form.
  void printNumber(double value);
  // One number through a picture.
  void printUsing(std::string_view picture, double value);
  void lineBreak() { screen_.lineBreak(); }
  void nextZone() { screen_.nextZone(); }

  // Waits for one key without echo. Ends the program when input has ended.
  std::string pollKey();
  // Prints the prompt and "? ", blanks the rest of the row (a prompt asked again in the same
  // place would otherwise show what is left of the earlier answer), reads one edited line
  // with echo and moves to the next row.
  std::string readLine(std::string_view prompt);
  double readNumber(std::string_view prompt);
  std::vector<double> readNumbers(std::string_view prompt, size_t count);
  std::string readText(std::string_view prompt);

  // The contents of a named text file, ready to be read item by item. A data file holds one
  // cell: only its first kDataFileLimit bytes (a megabyte) are read, so that an endless
  // source (a device, a pipe that never ends) cannot exhaust the memory; the reader of a
  // longer file is marked as truncated.
  static constexpr size_t kDataFileLimit = 1 << 20;
  DataFileReader openDataFile(const std::string& name);
  // Creates (replacing) the named listing file; it stays open until the console goes.
  ListingFile& createListing(const std::string& name);
  ListingFile* listing() { return listing_.get(); }

  // Tells the terminal that the program ends; the listing is closed.
  void finish();

 private:
  void progress() { terminal_.showProgress(screen_); }

  Terminal& terminal_;
  std::filesystem::path directory_;
  Screen screen_;
  std::unique_ptr<ListingFile> listing_;
  bool finished_ = false;
};

}  // namespace durnix

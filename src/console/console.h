// The console: the screen, the keyboard and the program's files behind one object.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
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
  std::string lines_;  // written since the last flush
};

class Console {
 public:
  // Files named by the program are looked up in `directory`.
  explicit Console(Terminal& terminal, std::filesystem::path directory = ".")
      : terminal_(terminal), directory_(std::move(directory)) {}

  // The screen as it stands, every painting done.
  Screen& screen() {
    settle();
    return screen_;
  }
  const Screen& screen() const {
    settle();
    return screen_;
  }

  // Blanks the screen in the current colour; a screen still to be painted is dropped.
  void clear();
  void moveTo(int row, int column);
  void setColour(int colour);
  // One text item.
  void print(std::string_view text);
  // One number in the plain form.
  void printNumber(double value);
  // One number through a picture.
  void printUsing(std::string_view picture, double value);
  void lineBreak();
  void nextZone();

  // A whole screen to be painted by `paint`, which starts by clearing the screen and leaves
  // `colour` set. A terminal that shows the screen while the program works gets it painted
  // at once. Any other keeps it, and everything printed on it afterwards, until the screen
  // is next looked at (a wait for input, the end of the program, screen()); a screen cleared
  // before that is never painted. So a test run shows the same screens at every wait and at
  // its end, and paints only those.
  void paintLater(std::function<void(Console&)> paint, int colour);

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
  // Paints the screen kept by paintLater and what was printed on it since.
  void settle() const;
  bool deferring() const { return static_cast<bool>(pending_); }
  // Drops the screen kept by paintLater unpainted, leaving the colour it would have left.
  void dropPending();

  // An operation on a screen still to be painted, kept to be done after its painting.
  struct Deferred {
    enum class Op : uint8_t { moveTo, colour, print, lineBreak, nextZone };
    Op op;
    int first = 0, second = 0;
    std::string text;
  };

  Terminal& terminal_;
  std::filesystem::path directory_;
  mutable Screen screen_;
  mutable std::function<void(Console&)> pending_;
  mutable std::vector<Deferred> deferred_;
  int pendingColour_ = 7;  // the colour once the kept screen and its operations are done
  std::unique_ptr<ListingFile> listing_;
  bool finished_ = false;
};

}  // namespace durnix

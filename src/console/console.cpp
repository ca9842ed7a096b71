// The console: the screen, the keyboard and the program's files behind one object.
#include "console/console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/program_exit.h"
#include "pictures/number_format.h"

namespace durnix {

// Buffers listing lines until a flush and puts off painting a screen until something looks at it.
// While paintLater() holds a painter, cursor moves, colours and printed items queue in deferred_;
// settle() runs the painter, then replays the queue in order. Waiting for input, screen() and
// finish() settle first, whereas clear() and another paintLater() drop the kept screen.
ListingFile::~ListingFile() {
  if (file_ == nullptr) return;
  // Lines added since the last flush still go out here. A failure is not thrown, since destructors
  // are noexcept by default.
  if (!lines_.empty()) std::fwrite(lines_.data(), 1, lines_.size(), file_);
  std::fclose(file_);
}

void ListingFile::check() {
  // The stream's error flag stays set once a write fails, so the fwrite in flush() needs no test
  // of its own count.
  if (std::ferror(file_) != 0) {
    throw FatalError(ErrorNumber::deviceIo, "cannot write the listing file " + name_);
  }
}

void ListingFile::write(std::string_view item) { lines_.append(item); }

void ListingFile::writeNumber(double value) { write(plainForm(value)); }

void ListingFile::writeUsing(std::string_view picture, double value) {
  write(formatPicture(picture, value));
}

void ListingFile::endLine() { write("\r\n"); }

void ListingFile::flush() {
  std::fwrite(lines_.data(), 1, lines_.size(), file_);
  // Emptied before the checks, so after a failed flush the destructor does not write the same
  // lines again.
  lines_.clear();
  check();
  if (std::fflush(file_) != 0) {
    throw FatalError(ErrorNumber::deviceIo, "cannot write the listing file " + name_);
  }
}

void Console::settle() const {
  if (!pending_) return;
  const std::function<void(Console&)> paint = std::move(pending_);
  std::vector<Deferred> operations = std::move(deferred_);
  // Must be null before the painter runs: otherwise its own prints would be queued instead of
  // drawn, and its clear() would take the drop path. A moved-from function has no specified state,
  // hence the explicit reset.
  pending_ = nullptr;
  deferred_.clear();
  // The painting and the operations use the console as a program would; nothing of the
  // console but its screen changes.
  Console& console = const_cast<Console&>(*this);
  paint(console);
  for (const Deferred& d : operations) {
    switch (d.op) {
      case Deferred::Op::moveTo:
        screen_.moveTo(d.first, d.second);
        break;
      case Deferred::Op::colour:
        screen_.setColour(d.first);
        break;
      case Deferred::Op::print:
        // Goes straight to the screen, so replayed items do not report progress as print() does.
        screen_.printItem(d.text);
        break;
      case Deferred::Op::lineBreak:
        screen_.lineBreak();
        break;
      case Deferred::Op::nextZone:
        screen_.nextZone();
        break;
    }
  }
}

void Console::paintLater(std::function<void(Console&)> paint, int colour) {
  if (terminal_.showsWork()) {
    paint(*this);
    return;
  }
  // The new screen starts by clearing: one still to be painted is dropped as a clear drops it.
  dropPending();
  pending_ = std::move(paint);
  pendingColour_ = colour;
}

void Console::dropPending() {
  if (!deferring()) return;
  pending_ = nullptr;
  deferred_.clear();
  // The kept screen's colour changes never reached screen_, so the final one is applied here. With
  // paintLater(..., 7) and then setColour(14), dropping leaves 14.
  screen_.setColour(pendingColour_);
}

void Console::clear() {
  // Comes before the clear because it sets the colour in which the screen is blanked.
  dropPending();
  screen_.clear();
}

void Console::moveTo(int row, int column) {
  if (deferring()) {
    deferred_.push_back(Deferred{Deferred::Op::moveTo, row, column, {}});
  } else {
    screen_.moveTo(row, column);
  }
}

void Console::setColour(int colour) {
  if (deferring()) {
    deferred_.push_back(Deferred{Deferred::Op::colour, colour, 0, {}});
    // Keeps the low five bits, so 33 is remembered as 1; the queued operation carries the full
    // value.
    pendingColour_ = colour & 31;
  } else {
    screen_.setColour(colour);
  }
}

void Console::lineBreak() {
  if (deferring()) {
    deferred_.push_back(Deferred{Deferred::Op::lineBreak, 0, 0, {}});
  } else {
    screen_.lineBreak();
  }
}

void Console::nextZone() {
  if (deferring()) {
    deferred_.push_back(Deferred{Deferred::Op::nextZone, 0, 0, {}});
  } else {
    screen_.nextZone();
  }
}

void Console::print(std::string_view text) {
  if (deferring()) {
    // The text is copied because the view may point to a temporary, such as the string made in
    // printNumber().
    deferred_.push_back(Deferred{Deferred::Op::print, 0, 0, std::string(text)});
    return;
  }
  screen_.printItem(text);
  progress();
}

void Console::printNumber(double value) { print(plainForm(value)); }

void Console::printUsing(std::string_view picture, double value) {
  print(formatPicture(picture, value));
}

std::string Console::pollKey() {
  settle();
  std::optional<std::string> key = terminal_.waitKey(screen_);
  // No key means that input has ended; the exception unwinds to whoever ends the program.
  if (!key) throw ProgramEnd{0};
  return *key;
}

std::string Console::readLine(std::string_view prompt) {
  print(std::string(prompt) + "? ");
  // The prompt itself may have been queued, so it is drawn before the row is blanked from the
  // cursor on. After this nothing is pending, and the calls below can use screen_ directly.
  settle();
  screen_.clearToRowEnd();
  std::optional<std::string> line = terminal_.waitLine(screen_);
  if (!line) throw ProgramEnd{0};
  screen_.lineBreak();
  return *line;
}

double Console::readNumber(std::string_view prompt) { return readNumbers(prompt, 1).front(); }

std::vector<double> Console::readNumbers(std::string_view prompt, size_t count) {
  return lineNumbers(readLine(prompt), count);
}

std::string Console::readText(std::string_view prompt) { return lineText(readLine(prompt)); }

DataFileReader Console::openDataFile(const std::string& name) {
  // An absolute name replaces directory_ instead of being added to it.
  const std::filesystem::path path = directory_ / name;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw FatalError(ErrorNumber::fileNotFound, "cannot open the data file " + visibleText(name) +
                                                    ": " + std::strerror(errno));
  }
  // Read with the C library so that a failed read (a directory, a device error) shows in
  // ferror; a C++ stream would report it as an early end of the file.
  std::string contents;
  char buffer[4096];
  size_t count = 0;
  // Each read asks for no more than what is left: with 1000 bytes to go, the request is 1000 and
  // not 4096. At the limit the loop stops before reading again.
  while (contents.size() < kDataFileLimit &&
         (count = std::fread(buffer, 1, std::min(sizeof buffer, kDataFileLimit - contents.size()),
                             file)) > 0) {
    contents.append(buffer, count);
  }
  // One byte more tells a file of exactly the limit from a longer one.
  const bool truncated = contents.size() == kDataFileLimit && std::fgetc(file) != EOF;
  // Taken after the extra fgetc, so its failure counts too, and before fclose, which ends the use
  // of the stream.
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    throw FatalError(ErrorNumber::deviceIo, "cannot read the data file " + visibleText(name));
  }
  return DataFileReader(std::move(contents), truncated);
}

ListingFile& Console::createListing(const std::string& name) {
  const std::filesystem::path path = directory_ / name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    throw FatalError(ErrorNumber::fileAccess,
                     "cannot create the listing file " + name + ": " + std::strerror(errno));
  }
  // An earlier listing is destroyed here, after the new file is open; its remaining lines are
  // written and references to it become invalid.
  listing_ = std::make_unique<ListingFile>(file, name);
  return *listing_;
}

void Console::finish() {
  if (finished_) return;
  // Set before the work, so a second call does nothing even if painting throws.
  finished_ = true;
  // The last screen must be painted before the terminal receives it below.
  settle();
  listing_.reset();
  terminal_.finish(screen_);
}

}  // namespace durnix

// The records of all input files, one after the other, in the order of the command line.
#include "formats/input_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace durnix::formats {
namespace {

// Chains the readers of several input files into one stream of records. InputFiles::next opens the
// next path when no reader is active, passes on the reader's records and drops the reader at the
// end of the file, so a set `reader_` means a file is in progress. Opening settles the format, and
// this function then makes the matching reader on the shared line source. Failures become records
// of their own, so one bad file does not end the run. The reader works on `source_` by reference
// and is therefore released before it.
std::unique_ptr<RecordReader> makeReader(InputFormat format, LineSource& source,
                                         const std::string& fileName) {
  switch (format) {
    case InputFormat::table:
      return makeTableReader(source, fileName);
    case InputFormat::cif:
      return makeCifReader(source, fileName);
    case InputFormat::pdb:
      return makePdbReader(source, fileName);
    case InputFormat::shelx:
      return makeShelxReader(source, fileName);
    case InputFormat::data:
    case InputFormat::automatic:
      break;
  }
  // Data files end here. A format of automatic would too, but open() settles that from the file
  // name or the content before it calls this function.
  return makeDataFileReader(source, fileName);
}

}  // namespace

InputFiles::InputFiles(std::vector<std::string> paths, InputFormat format,
                       const TransformMatrix& userMatrix, std::atomic<uint64_t>* bytesRead)
    : paths_(std::move(paths)), format_(format), userMatrix_(userMatrix), bytesRead_(bytesRead) {}

InputFiles::~InputFiles() = default;

std::string InputFiles::displayName(const std::string& path) {
  if (path == "-") return "<stdin>";
  return std::string(withoutGzipSuffix(path));
}

// Opens the file; throws InputError when it cannot be opened or is a directory.
void InputFiles::open(const std::string& path) {
  fileName_ = displayName(path);
  filePath_ = path == "-" ? fileName_ : path;
  int fd = STDIN_FILENO;
  if (path != "-") {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw InputError(std::string("cannot be opened: ") + std::strerror(errno));
  }
  struct stat status {};
  // Opening a directory for reading succeeds on POSIX systems, so it has to be caught here. The
  // descriptor is closed by hand because no LineSource has taken it yet, and standard input is
  // left open.
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    if (fd != STDIN_FILENO) ::close(fd);
    throw InputError("is a directory");
  }
  source_ = std::make_unique<LineSource>(fd, fd != STDIN_FILENO, bytesRead_);
  if (source_->empty()) throw InputError("holds no cell");
  InputFormat format = format_;
  // A format given by the user wins, then the file name, then the first 32 bytes. Standard input
  // has no name to go by and goes straight to its content.
  if (format == InputFormat::automatic && path != "-") format = formatOfFileName(path);
  if (format == InputFormat::automatic) {
    const std::string_view head = source_->head(32);
    const std::optional<InputFormat> found = formatOfContent(head);
    // A file of blanks is read as a data file, which finds no cell in it.
    if (!found && head.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      throw InputError("is in no format this program reads (give it with --input)");
    }
    format = found.value_or(InputFormat::data);
  }
  reader_ = makeReader(format, *source_, fileName_);
  // Has to come before the first record is read, since next() starts reading as soon as open()
  // returns.
  if (deferredRows_) reader_->deferRows(userMatrix_);
  recordsOfFile_ = 0;
}

// Turns `record` into the error report and clears the reader, which makes the following next()
// move on to another path. A line of 0 means no line is known, and the place is then the bare
// path.
void InputFiles::fileFailed(CellRecord& record, const std::string& message, size_t line) {
  record.reset();
  record.kind = RecordKind::fileError;
  record.id = filePath_;
  record.place = filePath_;
  if (line > 0) setPlace(record, filePath_, line);
  record.message = message;
  reader_.reset();
  source_.reset();
}

bool InputFiles::next(CellRecord& record) {
  while (true) {
    if (!reader_) {
      if (nextPath_ == paths_.size()) return false;
      // The index moves on before the file is opened, so a path that fails is reported once and
      // not tried again.
      const std::string& path = paths_[nextPath_++];
      try {
        open(path);
      } catch (const InputError& error) {
        fileName_ = displayName(path);
        filePath_ = path == "-" ? fileName_ : path;
        fileFailed(record, error.what(), 0);
        return true;
      }
    }
    try {
      record.reset();
      if (reader_->next(record)) {
        // Counts whatever the reader returns, failed records included, so a file whose cells are
        // all unreadable is not also reported as holding no cell.
        ++recordsOfFile_;
        if (record.kind == RecordKind::cell && record.input.centring == Centring::X) {
          record.input.userMatrix = userMatrix_;
        }
        if (!verbose_) {
          std::erase_if(record.notices, [](const FileNotice& n) { return n.verboseOnly; });
        }
        return true;
      }
    } catch (const LongLineError& error) {
      // The line is passed over; the reader goes on with the next one.
      record.reset();
      setPlace(record, fileName_, source_->lineNumber());
      record.fail(error.what());
      ++recordsOfFile_;
      return true;
    } catch (const InputError& error) {
      // Unlike a line that is too long, this error ends the file. Records returned earlier stand.
      fileFailed(record, error.what(), source_->lineNumber());
      return true;
    }
    if (recordsOfFile_ == 0) {
      fileFailed(record, "holds no cell", 0);
      return true;
    }
    reader_.reset();
    source_.reset();
  }
}

// One path of unknown size makes the whole answer 0 instead of a partial sum: files of 100 and 50
// bytes give 150, and adding "-" gives 0. Sizes are those on disk, so a compressed file counts its
// compressed bytes.
uint64_t knownInputSize(const std::vector<std::string>& paths) {
  uint64_t total = 0;
  for (const std::string& path : paths) {
    struct stat status {};
    if (path == "-" || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
    total += static_cast<uint64_t>(status.st_size);
  }
  return total;
}

}  // namespace durnix::formats

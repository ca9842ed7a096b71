// Reads a file line by line in bounded chunks, so that memory does not grow with the file.
// gzip-compressed files are read as their contents, whatever their names.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace durnix::formats {

// A file that cannot be read on: the message says why ("is a directory").
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A line longer than LineSource::kMaxLine. The line has been passed over (lineNumber() is its
// number), so that reading can go on with the next line.
class LongLineError : public InputError {
 public:
  using InputError::InputError;
};

class LineSource {
 public:
  // The longest line read, without its line end; a longer one is skipped with LongLineError.
  static constexpr size_t kMaxLine = size_t{16} << 20;

  // Reads the open file descriptor `fd`, and closes it at the end unless `owned` is false.
  // gzip data (by its magic bytes) is decompressed; other data is read as it is. Every byte
  // of the file read is added to `bytesRead` when one is given (for the progress line). The
  // lines are given as soon as they have come: a pipe is not waited on to fill a chunk.
  LineSource(int fd, bool owned, std::atomic<uint64_t>* bytesRead = nullptr);
  // Reads the text held in memory.
  explicit LineSource(std::string contents);
  ~LineSource();
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  // The next line without its line end ("\n" or "\r\n"); false at the end of the file. A
  // UTF-8 byte-order mark before the first line is left out. The view stays valid until the
  // next call. Throws InputError when the file cannot be read, LongLineError for a line over
  // kMaxLine bytes (the next call reads the line after it).
  bool next(std::string_view& line);
  // The start of the file, before any line is taken: at least `lines` lines, or the whole
  // file, or one chunk, whichever is shortest.
  std::string_view head(size_t lines);
  // The number of the last line returned, counting from 1.
  size_t lineNumber() const { return lineNumber_; }
  // True when no byte at all is left to read: before the first line, an empty file.
  bool empty();

 private:
  bool fill();
  size_t readRaw(char* into, size_t size);
  bool inflateMore();
  void skipByteOrderMark();
  [[noreturn]] void skipLongLine();

  int fd_ = -1;
  bool owned_ = false;
  void* inflating_ = nullptr;  // the zlib stream (z_stream) of gzip data; null for plain data
  std::vector<char> raw_;      // gzip data read and not yet decompressed
  bool rawEnd_ = false;        // the file has no more bytes
  std::atomic<uint64_t>* bytesRead_ = nullptr;
  std::vector<char> buffer_;
  size_t begin_ = 0, end_ = 0;
  bool atEnd_ = false;
  bool markChecked_ = false;
  size_t lineNumber_ = 0;
};

}  // namespace durnix::formats

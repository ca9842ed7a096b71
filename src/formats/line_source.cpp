// Reads a file line by line in bounded chunks, so that memory does not grow with the file.
//
// Every file goes through zlib's gz reader, which decompresses gzip data found by its magic
// bytes (concatenated members included) and passes any other data through unchanged; so a
// compressed file is read in the same bounded chunks as a plain one, from a named file or a
// pipe alike.
#include "formats/line_source.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace durnix::formats {
namespace {

constexpr size_t kChunk = size_t{256} << 10;
// The buffer holds at most one longest line with its line end.
constexpr size_t kMaxBuffer = LineSource::kMaxLine + 2;

gzFile gzOf(void* gz) { return static_cast<gzFile>(gz); }

std::string longLineMessage(size_t line) {
  return "line " + std::to_string(line) + " is longer than " +
         std::to_string(LineSource::kMaxLine >> 20) + " MiB and is skipped";
}

}  // namespace

LineSource::LineSource(int fd, bool owned, std::atomic<uint64_t>* bytesRead)
    : bytesRead_(bytesRead), buffer_(kChunk) {
  // gzclose closes the descriptor: a descriptor the caller keeps is read through a copy.
  const int readFd = owned ? fd : ::dup(fd);
  if (readFd >= 0) gz_ = gzdopen(readFd, "rb");
  if (gz_ == nullptr) {
    if (readFd >= 0) ::close(readFd);
    throw InputError(std::string("cannot be read: ") + std::strerror(errno ? errno : ENOMEM));
  }
  gzbuffer(gzOf(gz_), 128 << 10);
}

LineSource::LineSource(std::string contents)
    : buffer_(contents.begin(), contents.end()), end_(buffer_.size()), atEnd_(true) {}

LineSource::~LineSource() {
  if (gz_ != nullptr) gzclose_r(gzOf(gz_));
}

// Reads more of the file after the unread bytes, moving them to the front and growing the
// buffer (up to one longest line) when a line fills it. False when the file has ended or the
// buffer can hold no more.
bool LineSource::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) {
    if (buffer_.size() >= kMaxBuffer) return false;
    buffer_.resize(std::min(2 * buffer_.size(), kMaxBuffer));
  }
  while (true) {
    const unsigned wanted = static_cast<unsigned>(std::min<size_t>(buffer_.size() - end_, 1 << 30));
    const int count = gzread(gzOf(gz_), buffer_.data() + end_, wanted);
    if (count > 0) {
      end_ += static_cast<size_t>(count);
      if (bytesRead_ != nullptr) {
        const auto offset = static_cast<uint64_t>(std::max<z_off_t>(gzoffset(gzOf(gz_)), 0));
        if (offset > rawOffset_) bytesRead_->fetch_add(offset - rawOffset_);
        rawOffset_ = std::max(rawOffset_, offset);
      }
      return true;
    }
    int code = Z_OK;
    const char* message = gzerror(gzOf(gz_), &code);
    if (count == 0 && (code == Z_OK || code == Z_BUF_ERROR)) {
      // Z_BUF_ERROR at the end: a gzip member cut short.
      if (code == Z_BUF_ERROR) throw InputError("cannot be read: the gzip data ends early");
      atEnd_ = true;
      return false;
    }
    if (code == Z_ERRNO) {
      const int error = errno;
      if (error == EINTR) {
        gzclearerr(gzOf(gz_));
        continue;
      }
      throw InputError(error == EISDIR ? std::string("is a directory")
                                       : std::string("cannot be read: ") + std::strerror(error));
    }
    throw InputError(std::string("cannot be read: gzip data: ") + message);
  }
}

void LineSource::skipByteOrderMark() {
  markChecked_ = true;
  while (end_ - begin_ < 3 && fill()) {
  }
  if (end_ - begin_ >= 3 && std::memcmp(buffer_.data() + begin_, "\xEF\xBB\xBF", 3) == 0) {
    begin_ += 3;
  }
}

// Passes over the rest of a line that does not fit into the buffer, up to its line end.
void LineSource::skipLongLine() {
  ++lineNumber_;
  const size_t line = lineNumber_;
  while (true) {
    const void* found =
        end_ > begin_ ? std::memchr(buffer_.data() + begin_, '\n', end_ - begin_) : nullptr;
    if (found != nullptr) {
      begin_ = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data()) + 1;
      break;
    }
    begin_ = end_;
    if (!fill()) break;
  }
  throw LongLineError(longLineMessage(line));
}

bool LineSource::next(std::string_view& line) {
  if (!markChecked_) skipByteOrderMark();
  size_t searched = begin_;
  while (true) {
    const void* found =
        end_ > searched ? std::memchr(buffer_.data() + searched, '\n', end_ - searched) : nullptr;
    if (found != nullptr) {
      const size_t stop = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
      size_t lineEnd = stop;
      if (lineEnd > begin_ && buffer_[lineEnd - 1] == '\r') --lineEnd;
      if (lineEnd - begin_ > kMaxLine) skipLongLine();
      line = std::string_view(buffer_.data() + begin_, lineEnd - begin_);
      begin_ = stop + 1;
      ++lineNumber_;
      return true;
    }
    const size_t unread = end_ - begin_;
    if (!fill()) {
      if (!atEnd_) skipLongLine();  // the buffer is full of one line
      if (begin_ == end_) return false;
      size_t lineEnd = end_;
      if (buffer_[lineEnd - 1] == '\r') --lineEnd;
      if (lineEnd - begin_ > kMaxLine) skipLongLine();
      line = std::string_view(buffer_.data() + begin_, lineEnd - begin_);
      begin_ = end_;
      ++lineNumber_;
      return true;
    }
    searched = begin_ + unread;
  }
}

std::string_view LineSource::head(size_t lines) {
  if (!markChecked_) skipByteOrderMark();
  auto count = [&] {
    size_t n = 0;
    for (size_t i = begin_; i < end_; ++i) n += buffer_[i] == '\n';
    return n;
  };
  if (lineNumber_ == 0) {
    while (end_ < buffer_.size() && count() < lines && fill()) {
    }
  }
  return std::string_view(buffer_.data() + begin_, end_ - begin_);
}

bool LineSource::empty() {
  if (!markChecked_) skipByteOrderMark();
  return begin_ == end_ && !fill();
}

}  // namespace durnix::formats

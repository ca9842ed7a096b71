// Reads a file line by line in bounded chunks, so that memory does not grow with the file.
#include "formats/line_source.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace durnix::formats {
namespace {

constexpr size_t kChunk = size_t{256} << 10;

}  // namespace

LineSource::LineSource(int fd, bool owned, std::atomic<uint64_t>* bytesRead)
    : fd_(fd), owned_(owned), bytesRead_(bytesRead), buffer_(kChunk) {}

LineSource::LineSource(std::string contents)
    : buffer_(contents.begin(), contents.end()), end_(buffer_.size()), atEnd_(true) {}

LineSource::~LineSource() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

// Reads more of the file after the unread bytes, moving them to the front and growing the
// buffer when a line fills it. False when the file has ended.
bool LineSource::fill() {
  if (atEnd_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) {
    if (buffer_.size() > kMaxLine) {
      throw InputError("line " + std::to_string(lineNumber_ + 1) + " is longer than " +
                       std::to_string(kMaxLine >> 20) + " MiB");
    }
    buffer_.resize(2 * buffer_.size());
  }
  while (true) {
    const ssize_t count = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
    if (count > 0) {
      end_ += static_cast<size_t>(count);
      if (bytesRead_ != nullptr) bytesRead_->fetch_add(static_cast<uint64_t>(count));
      return true;
    }
    if (count == 0) {
      atEnd_ = true;
      return false;
    }
    if (errno != EINTR) {
      const int error = errno;
      throw InputError(error == EISDIR ? std::string("is a directory")
                                       : std::string("cannot be read: ") + std::strerror(error));
    }
  }
}

bool LineSource::next(std::string_view& line) {
  size_t searched = begin_;
  while (true) {
    const void* found =
        end_ > searched ? std::memchr(buffer_.data() + searched, '\n', end_ - searched) : nullptr;
    if (found != nullptr) {
      const size_t stop = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
      size_t lineEnd = stop;
      if (lineEnd > begin_ && buffer_[lineEnd - 1] == '\r') --lineEnd;
      line = std::string_view(buffer_.data() + begin_, lineEnd - begin_);
      begin_ = stop + 1;
      ++lineNumber_;
      return true;
    }
    const size_t unread = end_ - begin_;
    if (!fill()) {
      if (begin_ == end_) return false;
      size_t lineEnd = end_;
      if (buffer_[lineEnd - 1] == '\r') --lineEnd;
      line = std::string_view(buffer_.data() + begin_, lineEnd - begin_);
      begin_ = end_;
      ++lineNumber_;
      return true;
    }
    searched = begin_ + unread;
  }
}

std::string_view LineSource::head(size_t lines) {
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

}  // namespace durnix::formats

// Reads a file line by line in bounded chunks, so that memory does not grow with the file.
//
// The file is read with read(2), which gives what a pipe holds without waiting for more.
// gzip data, found by its magic bytes at the start, goes through zlib's inflate, member after
// member as zlib's gz reader reads it: anything but another member after a member is ignored,
// and a member cut short is an error. (The WebAssembly build has no zlib: its page
// decompresses gzip files before they are read.)
#include "formats/line_source.h"

#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <zlib.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace durnix::formats {
namespace {

constexpr size_t kChunk = size_t{256} << 10;
// The buffer holds at most one longest line with its line end.
constexpr size_t kMaxBuffer = LineSource::kMaxLine + 2;

std::string longLineMessage(size_t line) {
  return "line " + std::to_string(line) + " is longer than " +
         std::to_string(LineSource::kMaxLine >> 20) + " MiB and is skipped";
}

#ifndef __EMSCRIPTEN__
constexpr size_t kRawChunk = size_t{128} << 10;  // gzip data read at a time

bool gzipMagic(const char* bytes) {
  return static_cast<unsigned char>(bytes[0]) == 0x1F &&
         static_cast<unsigned char>(bytes[1]) == 0x8B;
}

z_stream& streamOf(void* stream) { return *static_cast<z_stream*>(stream); }
#endif

}  // namespace

LineSource::LineSource(int fd, bool owned, std::atomic<uint64_t>* bytesRead)
    : fd_(fd), owned_(owned), bytesRead_(bytesRead), buffer_(kChunk) {
  // The first bytes say whether the data is gzip: at least two, unless the file is shorter.
  try {
    while (end_ < 2 && !rawEnd_) end_ += readRaw(buffer_.data() + end_, buffer_.size() - end_);
  } catch (const InputError&) {
    if (owned_) ::close(fd_);
    throw;
  }
#ifndef __EMSCRIPTEN__
  if (end_ >= 2 && gzipMagic(buffer_.data())) {
    auto* stream = new z_stream{};
    if (inflateInit2(stream, 15 + 16) != Z_OK) {
      delete stream;
      if (owned_) ::close(fd_);
      throw InputError("cannot be read: no memory for the gzip data");
    }
    inflating_ = stream;
    raw_.assign(buffer_.data(), buffer_.data() + end_);
    end_ = 0;
    streamOf(inflating_).next_in = reinterpret_cast<Bytef*>(raw_.data());
    streamOf(inflating_).avail_in = static_cast<uInt>(raw_.size());
  }
#endif
  atEnd_ = rawEnd_ && inflating_ == nullptr;
}

LineSource::LineSource(std::string contents)
    : buffer_(contents.begin(), contents.end()), end_(buffer_.size()), atEnd_(true) {}

LineSource::~LineSource() {
#ifndef __EMSCRIPTEN__
  if (inflating_ != nullptr) {
    inflateEnd(&streamOf(inflating_));
    delete &streamOf(inflating_);
  }
#endif
  if (owned_ && fd_ >= 0) ::close(fd_);
}

// Reads what the file has, up to `size` bytes, waiting only while it has none; 0 at its end.
size_t LineSource::readRaw(char* into, size_t size) {
  if (rawEnd_) return 0;
  while (true) {
    const ssize_t count = ::read(fd_, into, std::min<size_t>(size, 1 << 30));
    if (count > 0) {
      if (bytesRead_ != nullptr) bytesRead_->fetch_add(static_cast<uint64_t>(count));
      return static_cast<size_t>(count);
    }
    if (count == 0) {
      rawEnd_ = true;
      return 0;
    }
    const int error = errno;
    if (error == EINTR) continue;
    throw InputError(error == EISDIR ? std::string("is a directory")
                                     : std::string("cannot be read: ") + std::strerror(error));
  }
}

// Decompresses into the buffer after its unread bytes: true when some came, false at the end
// of the data.
bool LineSource::inflateMore() {
#ifdef __EMSCRIPTEN__
  return false;
#else
  z_stream& stream = streamOf(inflating_);
  const auto readMore = [&] {
    std::memmove(raw_.data(), stream.next_in, stream.avail_in);
    raw_.resize(kRawChunk);
    const size_t count = readRaw(raw_.data() + stream.avail_in, raw_.size() - stream.avail_in);
    stream.next_in = reinterpret_cast<Bytef*>(raw_.data());
    stream.avail_in += static_cast<uInt>(count);
  };
  while (true) {
    const size_t room = std::min<size_t>(buffer_.size() - end_, 1 << 30);
    stream.next_out = reinterpret_cast<Bytef*>(buffer_.data() + end_);
    stream.avail_out = static_cast<uInt>(room);
    const int code = inflate(&stream, Z_NO_FLUSH);
    const size_t produced = room - stream.avail_out;
    end_ += produced;
    // What came is given at once; only then is the file read on (a pipe may wait for more).
    if (produced > 0) return true;
    if (code == Z_STREAM_END) {
      // Another member may follow; anything else after a member is left unread.
      while (stream.avail_in < 2 && !rawEnd_) readMore();
      if (stream.avail_in < 2 || !gzipMagic(reinterpret_cast<const char*>(stream.next_in))) {
        stream.avail_in = 0;
        atEnd_ = true;
        return false;
      }
      inflateReset(&stream);
    } else if (code != Z_OK && code != Z_BUF_ERROR) {
      throw InputError(code == Z_MEM_ERROR
                           ? std::string("cannot be read: no memory for the gzip data")
                           : std::string("cannot be read: gzip data: ") +
                                 (stream.msg != nullptr ? stream.msg : "compressed data error"));
    } else if (stream.avail_in == 0) {
      if (rawEnd_) throw InputError("cannot be read: the gzip data ends early");
      readMore();
    }
  }
#endif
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
  if (inflating_ != nullptr) return inflateMore();
  const size_t count = readRaw(buffer_.data() + end_, buffer_.size() - end_);
  end_ += count;
  if (count == 0) atEnd_ = true;
  return count > 0;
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

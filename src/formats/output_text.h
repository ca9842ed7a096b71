// Pieces of every output format: numbers in their shortest form, texts from files made safe.
#pragma once

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace durnix::formats {

// The output text of a batch: a growing buffer that appends without the bookkeeping of a
// std::string (no terminating zero, no zero-filling), as the writers append many small pieces.
class TextBuffer {
 public:
  TextBuffer() = default;
  TextBuffer(const TextBuffer& other) { append(other.view()); }
  TextBuffer& operator=(const TextBuffer& other) {
    if (this != &other) {
      clear();
      append(other.view());
    }
    return *this;
  }

  void append(std::string_view text) {
    // An empty text may have no characters at all (a null pointer): memcpy must not see it.
    if (text.empty()) return;
    std::memcpy(room(text.size()), text.data(), text.size());
    size_ += text.size();
  }
  // A text in a character array, most often a literal, whose length is then known when the
  // program is compiled: the copy is a few moves, not a call.
  template <size_t N>
  void append(const char (&text)[N]) {
    const size_t length = std::char_traits<char>::length(text);
    std::memcpy(room(length), text, length);
    size_ += length;
  }
  void append(const char* first, const char* last) {
    append(std::string_view(first, static_cast<size_t>(last - first)));
  }
  void append(size_t count, char c) {
    if (count == 0) return;  // the buffer may have no characters at all yet
    std::memset(room(count), c, count);
    size_ += count;
  }
  TextBuffer& operator+=(std::string_view text) {
    append(text);
    return *this;
  }
  TextBuffer& operator+=(char c) {
    *room(1) = c;
    ++size_;
    return *this;
  }
  // Room for `count` more bytes at the end, to be written and then counted with added().
  char* room(size_t count) {
    if (capacity_ - size_ < count) grow(count);
    return data_.get() + size_;
  }
  void added(size_t count) { size_ += count; }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char back() const { return data_[size_ - 1]; }
  void pop_back() { --size_; }
  // Cuts the text back to its first `size` bytes.
  void truncate(size_t size) {
    if (size < size_) size_ = size;
  }
  void clear() { size_ = 0; }
  size_t capacity() const { return capacity_; }
  // Empties the buffer and gives its memory back.
  void release() {
    data_.reset();
    size_ = capacity_ = 0;
  }
  std::string_view view() const { return std::string_view(data_.get(), size_); }
  std::string str() const { return std::string(view()); }

 private:
  void grow(size_t count) {
    size_t capacity = capacity_ < 4096 ? 4096 : capacity_;
    while (capacity - size_ < count) capacity *= 2;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

// A number that is not finite reached a writer: no format may show it.
class NonFiniteNumber : public std::runtime_error {
 public:
  NonFiniteNumber() : std::runtime_error("the analysis gave a number that is not finite") {}
};

// `value` itself; throws NonFiniteNumber for an infinity or a NaN.
float checkedFinite(float value);

// Appends the shortest decimal form that reads back to the same single-precision value
// ("8.607", "90", "1e+30", "-0.5"); throws NonFiniteNumber for a value that is not finite.
void appendShortest(TextBuffer& out, float value);

// How control characters of a text from a file are written.
enum class Controls { keep, replace };

// Appends `text` with every byte sequence that is not valid UTF-8 replaced by U+FFFD, and with
// control characters (C0, DEL, C1, and the marks and overrides of the writing direction) either
// kept or also replaced by U+FFFD.
void appendValidUtf8(TextBuffer& out, std::string_view text, Controls controls);

// `text` as a terminal may show it, for messages that quote a file name or a text from a file:
// printable ASCII and valid UTF-8 characters kept, and as the console shows an outside text,
// '?' for each control character (C0, DEL, C1, the writing direction's marks and overrides)
// and for each byte that starts no valid UTF-8 sequence.
std::string terminalText(std::string_view text);

// Appends `text` as a JSON string: quotes, backslashes and control characters escaped,
// invalid UTF-8 replaced by U+FFFD.
void appendJsonString(TextBuffer& out, std::string_view text);

// Appends `text` as a CSV field (RFC 4180): in double quotes, quotes doubled, when it holds a
// comma, a quote, a control character or a leading or trailing blank; invalid UTF-8 replaced.
void appendCsvField(TextBuffer& out, std::string_view text);

}  // namespace durnix::formats

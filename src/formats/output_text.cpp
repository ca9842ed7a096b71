// Pieces of every output format: numbers in their shortest form, texts from files made safe.
#include "formats/output_text.h"

#include <cmath>
#include <cstdint>

#include "formats/shortest_float.h"

namespace durnix::formats {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// The length of the valid UTF-8 sequence of two or more bytes at the start of `text`, or 0.
size_t multibyteLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong forms
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

// The code point of the valid multibyte sequence of `length` bytes at the start of `text`.
uint32_t codePoint(std::string_view text, size_t length) {
  static constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  uint32_t point = static_cast<unsigned char>(text[0]) & kLeadBits[length];
  for (size_t i = 1; i < length; ++i) {
    point = (point << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  }
  return point;
}

// A character that a terminal takes as a control: the C1 controls, and the marks and
// overrides of the writing direction, which reorder what follows them on the line.
bool isControlCharacter(uint32_t point) {
  return (point >= 0x80 && point <= 0x9F) || point == 0x061C || point == 0x200E ||
         point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
         (point >= 0x2066 && point <= 0x2069);
}

// Appends `text`: runs of bytes that plain(c) accepts as they are, every other byte below 0x80
// through ascii(c), valid multibyte sequences as they are (with `controls` replace, U+FFFD for
// one of a control character) and U+FFFD for each byte that starts no valid sequence.
template <typename Plain, typename Ascii>
void appendText(TextBuffer& out, std::string_view text, Plain plain, Ascii ascii,
                Controls controls = Controls::keep) {
  size_t i = 0;
  while (i < text.size()) {
    size_t run = i;
    while (run < text.size() && plain(static_cast<unsigned char>(text[run]))) ++run;
    out.append(text.substr(i, run - i));
    if (run == text.size()) return;
    i = run;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      ascii(static_cast<char>(c));
      ++i;
      continue;
    }
    const size_t length = multibyteLength(text.substr(i));
    if (length == 0) {
      out.append(kReplacement);
      ++i;
    } else {
      const bool control =
          controls == Controls::replace && isControlCharacter(codePoint(text.substr(i), length));
      out.append(control ? kReplacement : text.substr(i, length));
      i += length;
    }
  }
}

// Printable ASCII other than `special`.
bool isPlainExcept(unsigned char c, char special1, char special2 = '\0') {
  return c >= 0x20 && c < 0x7F && c != static_cast<unsigned char>(special1) &&
         c != static_cast<unsigned char>(special2);
}

}  // namespace

float checkedFinite(float value) {
  if (!std::isfinite(value)) throw NonFiniteNumber();
  return value;
}

void appendShortest(TextBuffer& out, float value) {
  char* const start = out.room(kShortestRoom);
  const char* const end = writeShortest(start, value);
  if (end == nullptr) throw NonFiniteNumber();
  out.added(static_cast<size_t>(end - start));
}

void appendValidUtf8(TextBuffer& out, std::string_view text, Controls controls) {
  const auto plain = [](unsigned char c) { return isPlainExcept(c, '\0'); };
  appendText(
      out, text, plain,
      [&](char c) {
        if (controls == Controls::replace && isControl(static_cast<unsigned char>(c))) {
          out.append(kReplacement);
        } else {
          out += c;
        }
      },
      controls);
}

std::string terminalText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      shown += isControl(c) ? '?' : static_cast<char>(c);
      ++i;
      continue;
    }
    const size_t length = multibyteLength(text.substr(i));
    if (length == 0 || isControlCharacter(codePoint(text.substr(i), length))) {
      shown += '?';
      i += length == 0 ? 1 : length;
      continue;
    }
    shown.append(text.substr(i, length));
    i += length;
  }
  return shown;
}

void appendJsonString(TextBuffer& out, std::string_view text) {
  out += '"';
  const auto plain = [](unsigned char c) { return isPlainExcept(c, '"', '\\'); };
  appendText(out, text, plain, [&](char c) {
    switch (c) {
      case '"':
        out.append("\\\"");
        return;
      case '\\':
        out.append("\\\\");
        return;
      case '\b':
        out.append("\\b");
        return;
      case '\f':
        out.append("\\f");
        return;
      case '\n':
        out.append("\\n");
        return;
      case '\r':
        out.append("\\r");
        return;
      case '\t':
        out.append("\\t");
        return;
      default:
        break;
    }
    if (isControl(static_cast<unsigned char>(c))) {
      static constexpr char kHex[] = "0123456789abcdef";
      out.append("\\u00");
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    } else {
      out += c;
    }
  });
  out += '"';
}

void appendCsvField(TextBuffer& out, std::string_view text) {
  bool quoted = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (char c : text) {
    quoted = quoted || c == ',' || c == '"' || isControl(static_cast<unsigned char>(c));
  }
  if (!quoted) return appendValidUtf8(out, text, Controls::keep);
  out += '"';
  const auto plain = [](unsigned char c) { return isPlainExcept(c, '"'); };
  appendText(out, text, plain, [&](char c) {
    if (c == '"') out += '"';
    out += c;
  });
  out += '"';
}

}  // namespace durnix::formats

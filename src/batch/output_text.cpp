// Pieces of every output format: numbers in their shortest form, texts from files made safe.
#include "batch/output_text.h"

#include <charconv>
#include <cmath>

namespace durnix::batch {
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

// Calls ascii(c) for every byte below 0x80, and appends valid multibyte sequences as they are
// and U+FFFD for each byte that starts no valid sequence.
template <typename Ascii>
void forEachCharacter(std::string& out, std::string_view text, Ascii ascii) {
  size_t i = 0;
  while (i < text.size()) {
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
      out.append(text.substr(i, length));
      i += length;
    }
  }
}

}  // namespace

float checkedFinite(float value) {
  if (!std::isfinite(value)) throw NonFiniteNumber();
  return value;
}

void appendShortest(std::string& out, float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, checkedFinite(value));
  out.append(buffer, result.ptr);
}

void appendValidUtf8(std::string& out, std::string_view text, Controls controls) {
  forEachCharacter(out, text, [&](char c) {
    if (controls == Controls::replace && isControl(static_cast<unsigned char>(c))) {
      out.append(kReplacement);
    } else {
      out += c;
    }
  });
}

void appendJsonString(std::string& out, std::string_view text) {
  out += '"';
  forEachCharacter(out, text, [&](char c) {
    switch (c) {
      case '"': out.append("\\\""); return;
      case '\\': out.append("\\\\"); return;
      case '\b': out.append("\\b"); return;
      case '\f': out.append("\\f"); return;
      case '\n': out.append("\\n"); return;
      case '\r': out.append("\\r"); return;
      case '\t': out.append("\\t"); return;
      default: break;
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

void appendCsvField(std::string& out, std::string_view text) {
  bool quoted = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  for (char c : text) {
    quoted = quoted || c == ',' || c == '"' || isControl(static_cast<unsigned char>(c));
  }
  if (!quoted) return appendValidUtf8(out, text, Controls::keep);
  out += '"';
  forEachCharacter(out, text, [&](char c) {
    if (c == '"') out += '"';
    out += c;
  });
  out += '"';
}

}  // namespace durnix::batch

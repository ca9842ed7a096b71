// Numbers of the input files: decimals with an optional standard uncertainty in brackets.
#include "formats/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "state/numbers.h"

namespace durnix::formats {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads "(digits)" at `i`; its value, or empty when there is none.
std::optional<double> bracketedDigits(std::string_view text, size_t& i) {
  if (i >= text.size() || text[i] != '(') return std::nullopt;
  size_t j = i + 1;
  double digits = 0;
  while (j < text.size() && isDigit(text[j])) digits = 10 * digits + (text[j++] - '0');
  if (j == i + 1 || j >= text.size() || text[j] != ')') return std::nullopt;
  i = j + 1;
  return digits;
}

}  // namespace

std::optional<MeasuredNumber> parseMeasured(std::string_view text) {
  size_t i = 0;
  const bool plus = i < text.size() && text[i] == '+';
  if (plus) ++i;
  const size_t mantissaStart = i;
  if (!plus && i < text.size() && text[i] == '-') ++i;
  const bool minus = i > mantissaStart;
  // The digits as a whole number while it stays exact in double (below 2^53).
  size_t digits = 0;
  uint64_t whole = 0;
  bool exact = true;
  auto take = [&] {
    exact = exact && whole < (uint64_t{1} << 49);  // 10 whole + 9 < 2^53
    whole = 10 * whole + static_cast<uint64_t>(text[i++] - '0');
    ++digits;
  };
  while (i < text.size() && isDigit(text[i])) take();
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && isDigit(text[i])) take(), ++decimals;
  }
  if (digits == 0) return std::nullopt;
  const size_t mantissaEnd = i;
  std::optional<double> suDigits = bracketedDigits(text, i);
  const bool suBeforeExponent = suDigits.has_value();
  int exponent = 0;
  size_t exponentStart = mantissaEnd, exponentEnd = mantissaEnd;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    const bool negative = j < text.size() && text[j] == '-';
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    const size_t exponentDigits = j;
    while (j < text.size() && isDigit(text[j]) && exponent < 100000) {
      exponent = 10 * exponent + (text[j++] - '0');
    }
    if (j == exponentDigits || (j < text.size() && isDigit(text[j]))) return std::nullopt;
    if (negative) exponent = -exponent;
    exponentStart = i;
    exponentEnd = i = j;
    if (!suDigits) suDigits = bracketedDigits(text, i);
  }
  if (i != text.size()) return std::nullopt;

  MeasuredNumber out;
  if (suDigits) out.su = *suDigits * std::pow(10.0, exponent - decimals);
  // The digits times a power of ten that double holds exactly (10^22 at most): one correctly
  // rounded multiplication or division gives the double nearest the decimal, as from_chars
  // does (Clinger's fast path).
  const int scale = exponent - decimals;
  if (exact && scale >= -22 && scale <= 22) {
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const auto value = static_cast<double>(whole);
    out.value = scale >= 0 ? value * kPowers[scale] : value / kPowers[-scale];
    if (minus) out.value = -out.value;
    return out;
  }
  // Else the value is read from the number's own text, as the console reads it, without the
  // bracketed uncertainty; from_chars knows no leading '+'.
  std::string joined;
  std::string_view number = text.substr(mantissaStart, exponentEnd - mantissaStart);
  if (suBeforeExponent && exponentEnd > exponentStart) {
    joined.assign(text.substr(mantissaStart, mantissaEnd - mantissaStart));
    joined.append(text.substr(exponentStart, exponentEnd - exponentStart));
    number = joined;
  }
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), out.value);
  if (error == std::errc::result_out_of_range) {
    out.value = HUGE_VAL;  // beyond any single-precision value: refused by the caller
  } else if (error != std::errc() || end != number.data() + number.size()) {
    return std::nullopt;
  }
  return out;
}

bool readParameter(CellRecord& record, size_t k, std::string_view text, std::string_view label) {
  const std::optional<MeasuredNumber> number = parseMeasured(text);
  auto fail = [&](const char* what) {
    record.fail(std::string(label.empty() ? kParameterNames[k] : label) + ": " +
                quotedForMessage(text) + what);
    return false;
  };
  if (!number) return fail(" is not a number");
  // Held as stored single-precision values, as the console holds the cell of a data file.
  const float value = stored(number->value);
  const float su = number->su < 0 ? -1.0f : stored(number->su);
  if (!std::isfinite(value) || !std::isfinite(su)) return fail(" is out of range");
  parameter(record.input.cell, k) = value;
  record.su[k] = su;
  return true;
}

std::string quotedForMessage(std::string_view text) {
  constexpr size_t kLimit = 40;
  std::string out = "\"";
  out.append(text.substr(0, kLimit));
  if (text.size() > kLimit) out += "...";
  out += '"';
  return out;
}

std::string_view trimmed(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool equalNoCase(std::string_view x, std::string_view y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(x[i]) != lower(y[i])) return false;
  }
  return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace durnix::formats

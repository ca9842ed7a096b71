// Which reader a file needs: from the option, the file name's extension or the content.
#include "formats/input_format.h"

#include <array>

#include "formats/number_text.h"

namespace durnix::formats {
namespace {

// Settles the input format in two stages: the file name is tried first, and when its extension
// gives automatic, the first lines of the content can be examined. Names lose one ".gz" and any
// directories before the extension is looked up in a table, without regard to case. The content
// test stops at the first line that is neither blank nor a # comment, so the order of its checks
// decides between formats. Option names map to the same enum. The helpers return views into the
// caller's text, which must outlive them.
std::string_view extensionOf(std::string_view path) {
  path = withoutGzipSuffix(path);
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view() : name.substr(dot + 1);
}

// Blanks, tabs and commas end the word but quotes do not, so a quote may remain inside it: 10.2"x"
// comes back whole. Text of blanks only gives an empty word.
std::string_view firstWord(std::string_view line) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos) return {};
  const size_t end = line.find_first_of(" \t,", start);
  return line.substr(start, end == std::string_view::npos ? end : end - start);
}

// A header line names every cell parameter among its words (split at commas and blanks,
// quotes removed).
bool isTableHeader(std::string_view line) {
  std::array<bool, 6> named{};
  size_t i = 0;
  while (i < line.size()) {
    const size_t start = line.find_first_not_of(" \t,\"", i);
    if (start == std::string_view::npos) break;
    const size_t end = line.find_first_of(" \t,\"", start);
    const std::string_view word =
        line.substr(start, end == std::string_view::npos ? end : end - start);
    // Each word may set one flag and a repeated word changes nothing, so the names count in any
    // order and among other columns.
    for (size_t k = 0; k < 6; ++k) named[k] = named[k] || equalNoCase(word, kParameterNames[k]);
    i = end == std::string_view::npos ? line.size() : end;
  }
  for (bool n : named) {
    if (!n) return false;
  }
  return true;
}

}  // namespace

std::string_view withoutGzipSuffix(std::string_view path) {
  const size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // The length test keeps a file called just ".gz" as it is. One suffix is taken off at most:
  // "x.cif.gz.gz" becomes "x.cif.gz".
  if (name.size() > 3 && equalNoCase(name.substr(name.size() - 3), ".gz")) {
    return path.substr(0, path.size() - 3);
  }
  return path;
}

std::optional<InputFormat> inputFormatOfName(std::string_view name) {
  struct Name {
    std::string_view name;
    InputFormat format;
  };
  // Several names may lead to one format, so inputFormatName does not always give back the word
  // typed: "csv" is reported as "table".
  static constexpr Name kNames[] = {
      {"auto", InputFormat::automatic}, {"data", InputFormat::data},
      {"table", InputFormat::table},    {"csv", InputFormat::table},
      {"cif", InputFormat::cif},        {"mmcif", InputFormat::cif},
      {"pdb", InputFormat::pdb},        {"shelx", InputFormat::shelx},
  };
  for (const Name& n : kNames) {
    if (equalNoCase(name, n.name)) return n.format;
  }
  return std::nullopt;
}

std::string_view inputFormatName(InputFormat format) {
  switch (format) {
    case InputFormat::automatic:
      return "auto";
    case InputFormat::data:
      return "data";
    case InputFormat::table:
      return "table";
    case InputFormat::cif:
      return "cif";
    case InputFormat::pdb:
      return "pdb";
    case InputFormat::shelx:
      return "shelx";
  }
  return "auto";
}

InputFormat formatOfFileName(std::string_view path) {
  const std::string_view extension = extensionOf(path);
  struct Extension {
    std::string_view extension;
    InputFormat format;
  };
  static constexpr Extension kExtensions[] = {
      {"cif", InputFormat::cif},   {"mmcif", InputFormat::cif}, {"pdb", InputFormat::pdb},
      {"ent", InputFormat::pdb},   {"ins", InputFormat::shelx}, {"res", InputFormat::shelx},
      {"csv", InputFormat::table}, {"tsv", InputFormat::table},
  };
  for (const Extension& e : kExtensions) {
    if (equalNoCase(extension, e.extension)) return e.format;
  }
  return InputFormat::automatic;
}

std::optional<InputFormat> formatOfContent(std::string_view head) {
  static constexpr std::string_view kPdbRecords[] = {
      "HEADER", "OBSLTE", "TITLE ", "SPLIT ", "CAVEAT", "COMPND", "SOURCE", "KEYWDS",
      "EXPDTA", "NUMMDL", "MDLTYP", "AUTHOR", "REVDAT", "SPRSDE", "JRNL  ", "REMARK",
      "DBREF ", "SEQRES", "CRYST1", "ORIGX1", "SCALE1", "MODEL ", "ATOM  ", "HETATM"};
  static constexpr std::string_view kShelxInstructions[] = {"TITL", "CELL", "ZERR", "LATT", "REM"};
  // This has to come before the loop, which passes over lines that start with '#'.
  if (head.substr(0, 6) == "#\\#CIF") return InputFormat::cif;
  size_t start = 0;
  while (start < head.size()) {
    const size_t end = head.find('\n', start);
    const std::string_view line =
        head.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? head.size() : end + 1;
    const std::string_view text = trimmed(line);
    if (text.empty()) continue;
    if (startsWithNoCase(text, "data_") || startsWithNoCase(text, "global_")) {
      return InputFormat::cif;
    }
    if (text.front() == '#') continue;  // a comment of a CIF or a table
    for (std::string_view record : kPdbRecords) {
      // Compared with the untrimmed line, since PDB record names are padded to six columns. "TITLE
      // " is therefore a PDB record, while "TITL x" fails here and is matched as a SHELX
      // instruction below.
      if (line.substr(0, 6) == record) return InputFormat::pdb;
    }
    const std::string_view word = firstWord(text);
    for (std::string_view instruction : kShelxInstructions) {
      if (equalNoCase(word, instruction)) return InputFormat::shelx;
    }
    if (isTableHeader(text)) return InputFormat::table;
    // A quoted text may follow the number without a blank: 10.2"x" is tested as 10.2.
    const std::string_view number = word.substr(0, word.find('"'));
    if (parseMeasured(number)) return InputFormat::data;
    // Later lines are not tried, so a recognisable line further down cannot override an unknown
    // first one.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace durnix::formats

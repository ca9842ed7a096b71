// Which reader a file needs: from the option, the file name's extension or the content.
#pragma once

#include <optional>
#include <string_view>

namespace durnix::formats {

enum class InputFormat { automatic, data, table, cif, pdb, shelx };

// The format of a --input value ("data", "table", "csv", "cif", "mmcif", "pdb", "shelx").
std::optional<InputFormat> inputFormatOfName(std::string_view name);
// The name of a format, for messages.
std::string_view inputFormatName(InputFormat format);

// The path without a final ".gz" (in either case): the name of a compressed file's contents.
std::string_view withoutGzipSuffix(std::string_view path);

// The format its extension gives a file: .cif .mmcif, .pdb .ent, .ins .res, .csv .tsv;
// automatic for any other name (then the content decides). A ".gz" after the extension is
// passed over: "1abc.pdb.gz" is a PDB file.
InputFormat formatOfFileName(std::string_view path);

// The format of a file from its first lines: a CIF block header or magic comment, PDB
// record names, SHELX instructions, a table header naming a b c alpha beta gamma, or a number
// (a data file). Empty when the content fits none.
std::optional<InputFormat> formatOfContent(std::string_view head);

}  // namespace durnix::formats

// The list of input files: the paths of the command line, the files under a directory, and
// lists of paths read from a file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace durnix::formats {

// The paths that the file `listPath` ("-": standard input) lists: one a line (a line end
// "\n" or "\r\n"; empty lines are passed over), or with `nulSeparated` separated by NUL bytes.
// Throws InputError when the list cannot be read.
std::vector<std::string> readPathList(const std::string& listPath, bool nulSeparated);

// `paths` with every directory among them replaced by the files under it, at any depth, whose
// names have an extension this program reads (.cif, .pdb, .ent, .ins, .csv, ..., each also
// with .gz), in the byte order of their paths, so that a run reads them in the same order
// on every machine. Subdirectories that cannot be read are passed over; other paths are kept
// as they are. Links to directories are not followed (they could lead round in a circle).
std::vector<std::string> withDirectoriesExpanded(const std::vector<std::string>& paths);

}  // namespace durnix::formats

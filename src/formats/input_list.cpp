// The list of input files: the paths of the command line, the files under a directory, and
// lists of paths read from a file.
#include "formats/input_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "formats/input_format.h"
#include "formats/line_source.h"

namespace durnix::formats {
namespace fs = std::filesystem;

// Builds the list of files to read, either from a list of paths read in blocks or by replacing
// directories with the files found under them. Both keep the order in which paths were given, and
// neither removes duplicates. Directory contents are selected by formatOfFileName, whereas a path
// given directly is kept whatever its extension.
std::vector<std::string> readPathList(const std::string& listPath, bool nulSeparated) {
  const int fd = listPath == "-" ? STDIN_FILENO : ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    throw InputError("the list " + listPath + " cannot be opened: " + std::strerror(errno));
  }
  std::vector<std::string> paths;
  std::string pending;
  char buffer[1 << 16];
  const char separator = nulSeparated ? '\0' : '\n';
  auto take = [&](std::string_view path) {
    // In a NUL-separated list a final '\r' belongs to the file name, so it is removed only from
    // lines.
    if (!nulSeparated && !path.empty() && path.back() == '\r') path.remove_suffix(1);
    if (!path.empty()) paths.emplace_back(path);
  };
  while (true) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      // Saved first because close may change errno.
      const int error = errno;
      if (fd != STDIN_FILENO) ::close(fd);
      throw InputError("the list " + listPath + " cannot be read: " + std::strerror(error));
    }
    if (count == 0) break;
    std::string_view text(buffer, static_cast<size_t>(count));
    while (true) {
      const size_t end = text.find(separator);
      if (end == std::string_view::npos) {
        // A path may be cut by the end of a block: "a.cif\nb.c" followed by "if\n" must still give
        // "b.cif".
        pending.append(text);
        break;
      }
      pending.append(text.substr(0, end));
      take(pending);
      pending.clear();
      text.remove_prefix(end + 1);
    }
  }
  // The last path needs no separator after it; when there was one, pending is empty and nothing is
  // added.
  take(pending);
  if (fd != STDIN_FILENO) ::close(fd);
  return paths;
}

std::vector<std::string> withDirectoriesExpanded(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    // A path that does not exist also fails this test and stays in the list.
    if (path == "-" || !fs::is_directory(path, error)) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> found;
    fs::recursive_directory_iterator walk(path, fs::directory_options::skip_permission_denied,
                                          error);
    if (error) {
      files.push_back(path);  // reported when it is opened
      continue;
    }
    for (const fs::recursive_directory_iterator end; walk != end; walk.increment(error)) {
      if (error) break;
      std::error_code typeError;
      const std::string name = walk->path().string();
      if (walk->is_regular_file(typeError) && formatOfFileName(name) != InputFormat::automatic) {
        found.push_back(name);
      }
    }
    // Sorted for each directory separately, so the files of one argument never move before those
    // of an earlier one.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
  }
  return files;
}

}  // namespace durnix::formats

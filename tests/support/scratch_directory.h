// A fresh directory under the system's temporary directory for one test, removed with
// everything in it; and whole-file reads and writes.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace durnix::test_support {

// Writes `contents` byte for byte into the file at `path`.
inline void writeFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream file(path, std::ios::binary);
  file << contents;
}

// The whole file at `path`; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "durnix-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Writes `contents` byte for byte into the file `name` of the directory.
  void write(const std::string& name, const std::string& contents) const {
    writeFile(path_ / name, contents);
  }
  // The whole file `name` of the directory; empty when it cannot be read.
  std::string read(const std::string& name) const { return readFile(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace durnix::test_support

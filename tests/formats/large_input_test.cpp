// Large inputs read in bounded memory: a CIF data block of 200 MB, read in a child process
// whose address space is limited to what the test process already has and a fixed margin.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <string>

#include "formats/input_files.h"
#include "formats/reader_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DURNIX_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define DURNIX_UNDER_ASAN 1
#endif

namespace durnix::formats {
namespace {

#ifndef DURNIX_UNDER_ASAN
constexpr size_t kBlockBytes = size_t{200} << 20;
#else
constexpr size_t kBlockBytes = size_t{20} << 20;  // no memory limit there: the results only
#endif
// What a reader may use beyond the process as it is: the longest line's buffer and change.
constexpr size_t kMemoryMargin = size_t{64} << 20;

// The address space the process holds now, from /proc/self/status.
[[maybe_unused]] size_t addressSpace() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) << 10;
  }
  return 0;
}

struct ChildResult {
  int status = -1;
  std::string output;
};

// Runs `body` in a child process limited to its address space at the start plus
// kMemoryMargin, and returns what it printed and its exit status (3: out of memory).
ChildResult runUnderMemoryLimit(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
#ifndef DURNIX_UNDER_ASAN
    // (The sanitizer's shadow memory fits no address-space limit: there only the results
    // are checked.)
    const rlimit limit{addressSpace() + kMemoryMargin, addressSpace() + kMemoryMargin};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(4);
#endif
    int status = 0;
    std::string text;
    try {
      text = body();
    } catch (const std::bad_alloc&) {
      text = "out of memory";
      status = 3;
    }
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(pipeFds[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<size_t>(n);
    }
    ::_exit(status);
  }
  ::close(pipeFds[1]);
  ChildResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
    result.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Every record of the file as "kind id: message" lines, with the cell's a.
std::string recordLines(const std::string& path) {
  InputFiles files({path}, InputFormat::automatic, TransformMatrix::identity());
  std::string text;
  CellRecord record;
  while (files.next(record)) {
    text += std::to_string(static_cast<int>(record.kind)) + " " + record.id + ": " +
            record.message + " a=" + std::to_string(record.input.cell.a) + "\n";
  }
  return text;
}

const char* const kCell =
    "_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 100\n_cell_angle_gamma 90\n_space_group_name_H-M_alt 'C 1 2/c 1'\n";

// Writes `head`, then `line` repeated to kBlockBytes, then `tail`; returns the lines written
// before the tail.
size_t writeLargeFile(const std::string& path, const std::string& head, const std::string& line,
                      const std::string& tail) {
  std::ofstream file(path, std::ios::binary);
  file << head;
  std::string chunk;
  while (chunk.size() < (size_t{1} << 20)) chunk += line;
  const size_t linesPerChunk = chunk.size() / line.size();
  size_t lines = static_cast<size_t>(std::count(head.begin(), head.end(), '\n'));
  for (size_t written = 0; written < kBlockBytes; written += chunk.size()) {
    file << chunk;
    lines += linesPerChunk;
  }
  file << tail;
  return lines;
}

class LargeCifBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = ::testing::TempDir() + "durnix-large-" + std::to_string(::getpid()) + ".cif";
  }
  void TearDown() override { std::filesystem::remove(path_); }
  std::string path_;
};

TEST_F(LargeCifBlock, ALongAtomLoopIsReadInBoundedMemory) {
  const std::string head = std::string("data_big\n") + kCell +
                           "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                           "_atom_site_fract_z\n";
  writeLargeFile(path_, head, "C1 0.1234(5) 0.5678(5) 0.9012(6)\n",
                 std::string("data_after\n") + kCell);
  const ChildResult result = runUnderMemoryLimit([&] { return recordLines(path_); });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output, "0 big:  a=10.000000\n0 after:  a=10.000000\n");
}

TEST_F(LargeCifBlock, ATextFieldLeftOpenIsAnErrorInBoundedMemory) {
  const std::string head = std::string("data_open\n") + kCell + "_publ_section_comment\n;\n";
  const size_t lines =
      writeLargeFile(path_, head, "Text of a comment that runs on and on without an end.\n",
                     std::string("data_lost\n") + kCell);
  const ChildResult result = runUnderMemoryLimit([&] { return recordLines(path_); });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "1 open: CIF syntax error at line 10: unterminated text field (it runs to the end of "
            "the file, over the block header at line " +
                std::to_string(lines + 1) + ") a=0.000000\n");
}

}  // namespace
}  // namespace durnix::formats

// Checks the batch writers' shortest number text against std::to_chars on every float: all
// 2^32 bit patterns, or a range of them. The finite values must give the same text; the
// infinities and NaNs must be refused. Prints the values checked, the mismatches and the time,
// and then, on one thread, the time a number of the writers' text and of std::to_chars side by
// side: on values as the records hold them (cells, angles, matrix elements) and on finite bit
// patterns of every magnitude.
//
//   shortest_check [THREADS] [FIRST LAST]   (bit patterns FIRST..LAST, hexadecimal; default all)
#include <atomic>
#include <bit>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "formats/output_text.h"

using durnix::formats::appendShortest;
using durnix::formats::NonFiniteNumber;
using durnix::formats::TextBuffer;

namespace {

// Nanoseconds a number of `write` over `values`, the best of five passes.
template <typename Write>
double nanosecondsANumber(const std::vector<float>& values, Write write) {
  double best = 1e30;
  for (int pass = 0; pass < 5; ++pass) {
    TextBuffer out;
    const auto start = std::chrono::steady_clock::now();
    for (float value : values) {
      write(out, value);
      if (out.size() > (1u << 20)) out.clear();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    best = std::min(best, seconds * 1e9 / static_cast<double>(values.size()));
  }
  return best;
}

void timeSideBySide() {
  std::mt19937 random(20240101);
  std::vector<float> records, patterns;
  std::uniform_real_distribution<float> length(3, 30), angle(60, 120);
  std::uniform_int_distribution<int> twelfths(-24, 24);
  std::uniform_int_distribution<uint32_t> bits;
  while (records.size() < (1u << 20)) {
    records.push_back(length(random));
    records.push_back(angle(random));
    records.push_back(static_cast<float>(twelfths(random)) / 12);
    const float value = std::bit_cast<float>(bits(random));
    if (std::isfinite(value)) patterns.push_back(value);
  }
  const auto shortest = [](TextBuffer& out, float value) { appendShortest(out, value); };
  const auto standard = [](TextBuffer& out, float value) {
    char* const start = out.room(32);
    out.added(static_cast<size_t>(std::to_chars(start, start + 32, value).ptr - start));
  };
  for (const auto& [name, values] :
       {std::pair{"record values", &records}, std::pair{"bit patterns", &patterns}}) {
    std::printf("%s: %.1f ns a number, std::to_chars %.1f ns (one thread)\n", name,
                nanosecondsANumber(*values, shortest), nanosecondsANumber(*values, standard));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                                    : std::max(1u, std::thread::hardware_concurrency());
  const uint64_t first = argc > 3 ? std::strtoull(argv[2], nullptr, 16) : 0;
  const uint64_t last = argc > 3 ? std::strtoull(argv[3], nullptr, 16) : 0xFFFFFFFFull;
  std::atomic<uint64_t> next{first}, mismatches{0};
  std::mutex printing;
  constexpr uint64_t kBlock = 1u << 20;
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      TextBuffer out;
      char expected[64];
      for (;;) {
        const uint64_t begin = next.fetch_add(kBlock);
        if (begin > last) return;
        const uint64_t end = std::min(last + 1, begin + kBlock);
        for (uint64_t bits = begin; bits < end; ++bits) {
          const float value = std::bit_cast<float>(static_cast<uint32_t>(bits));
          out.clear();
          bool refused = false;
          try {
            appendShortest(out, value);
          } catch (const NonFiniteNumber&) {
            refused = true;
          }
          bool same;
          if (!std::isfinite(value)) {
            same = refused;
          } else {
            const char* stop = std::to_chars(expected, expected + sizeof expected, value).ptr;
            const size_t length = static_cast<size_t>(stop - expected);
            same = !refused && out.size() == length &&
                   std::memcmp(out.view().data(), expected, length) == 0;
          }
          if (!same && mismatches.fetch_add(1) < 20) {
            std::lock_guard lock(printing);
            std::printf("mismatch at %08llx: %.*s\n", static_cast<unsigned long long>(bits),
                        static_cast<int>(out.size()), out.view().data());
          }
        }
      }
    });
  }
  for (std::thread& t : pool) t.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%llu bit patterns on %u threads: %llu mismatches, %.1f s\n",
              static_cast<unsigned long long>(last - first + 1), threads,
              static_cast<unsigned long long>(mismatches.load()), seconds);
  timeSideBySide();
  return mismatches.load() == 0 ? 0 : 1;
}

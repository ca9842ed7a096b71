// Timing of the number formats (pictures and the plain form) on fixed-seed values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/number_format.h"
#include "state/numbers.h"

namespace durnix {
namespace {

constexpr std::size_t kValueCount = 4096;  // a power of two, cycled through by index

// Single-precision values uniform in [low, high), with a fixed seed for every run.
std::vector<double> uniformValues(double low, double high, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> draw(low, high);
  std::vector<double> values(kValueCount);
  for (double& v : values) v = stored(draw(random));
  return values;
}

// Single-precision values spread evenly over the decimal magnitudes 10^-9 .. 10^9, either sign.
std::vector<double> magnitudeValues(unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> exponent(-9.0, 9.0);
  std::bernoulli_distribution negative(0.3);
  std::vector<double> values(kValueCount);
  for (double& v : values) {
    v = stored((negative(random) ? -1.0 : 1.0) * std::pow(10.0, exponent(random)));
  }
  return values;
}

void formatWithPicture(benchmark::State& state, std::string_view picture, double low, double high) {
  const std::vector<double> values = uniformValues(low, high, 20240611u);
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(formatPicture(picture, values[i++ & (kValueCount - 1)]));
  }
}

// The pictures of the result screen with the ranges their values take there; the last case
// overflows its field on about half of the values.
BENCHMARK_CAPTURE(formatWithPicture, edge, " ###.###", 2.0, 150.0);
BENCHMARK_CAPTURE(formatWithPicture, angle, " ###.##", 60.0, 120.0);
BENCHMARK_CAPTURE(formatWithPicture, volume, " #######.#", 10.0, 1.0e6);
BENCHMARK_CAPTURE(formatWithPicture, matrix, "##.##", -3.0, 3.0);
BENCHMARK_CAPTURE(formatWithPicture, merit, " #.##", 0.0, 3.0);
BENCHMARK_CAPTURE(formatWithPicture, count, "###", 0.0, 100.0);
BENCHMARK_CAPTURE(formatWithPicture, overflow, "##.##", -200.0, 200.0);

// A picture taken apart once (as the result rows hold theirs), appended to a row's text.
void appendWithFormat(benchmark::State& state, std::string_view picture, double low, double high) {
  const std::vector<double> values = uniformValues(low, high, 20240611u);
  const PictureFormat format(picture);
  std::string row;
  std::size_t i = 0;
  for (auto _ : state) {
    row.clear();
    appendPicture(row, format, values[i++ & (kValueCount - 1)]);
    benchmark::DoNotOptimize(row.data());
  }
}
BENCHMARK_CAPTURE(appendWithFormat, edge, " ###.###", 2.0, 150.0);
BENCHMARK_CAPTURE(appendWithFormat, matrix, "##.##", -3.0, 3.0);
BENCHMARK_CAPTURE(appendWithFormat, count, "###", 0.0, 100.0);

void BM_PlainFormMagnitudes(benchmark::State& state) {
  const std::vector<double> values = magnitudeValues(20240612u);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(plainForm(values[i++ & (kValueCount - 1)]));
}
BENCHMARK(BM_PlainFormMagnitudes);

// Small whole numbers, as the plain form prints counts, matrix rows and determinants.
void BM_PlainFormSmallIntegers(benchmark::State& state) {
  std::vector<double> values = uniformValues(-60.0, 60.0, 20240613u);
  for (double& v : values) v = std::round(v);
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(plainForm(values[i++ & (kValueCount - 1)]));
}
BENCHMARK(BM_PlainFormSmallIntegers);

}  // namespace
}  // namespace durnix

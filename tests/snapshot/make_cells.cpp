// Writes the cells of the analysis snapshot (cells.txt): fixed-seed random cells of the 14
// Bravais lattices in near-reduced settings, the same lattices in far settings (unimodular
// matrices with entries up to 12), and the cells whose analysis stops. Run once; the file is
// kept so that every build reads the same bits.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>

#include "../../bench/random_cells.h"

namespace {

using namespace durnix;

void write(const CellParameters& c, const char* centring) {
  for (float v : {c.a, c.b, c.c, c.alpha, c.beta, c.gamma})
    std::printf("%08x ", std::bit_cast<uint32_t>(v));
  std::printf("%s\n", centring);
}

// The cell of M.G.M^T for the metric G of `cell`, in double.
CellParameters transformed(const CellParameters& cell, const int (&m)[3][3]) {
  const double d2r = std::acos(-1.0) / 180;
  const double len[3] = {cell.a, cell.b, cell.c};
  const double cosines[3] = {std::cos(cell.alpha * d2r), std::cos(cell.beta * d2r),
                             std::cos(cell.gamma * d2r)};
  double g[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      g[i][j] = i == j ? len[i] * len[i] : len[i] * len[j] * cosines[3 - i - j];
  double h[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) h[i][j] += m[i][k] * g[k][l] * m[j][l];
  auto angle = [&](int i, int j) {
    return std::acos(h[i][j] / std::sqrt(h[i][i] * h[j][j])) / d2r;
  };
  return {stored(std::sqrt(h[0][0])), stored(std::sqrt(h[1][1])), stored(std::sqrt(h[2][2])),
          stored(angle(1, 2)),        stored(angle(0, 2)),        stored(angle(0, 1))};
}

}  // namespace

int main() {
  std::printf(
      "# cells of the analysis snapshot: a b c alpha beta gamma (bit patterns), centring\n");
  for (const CellInput& input : bench::randomBravaisCells(3000, 20261220, 0.5))
    write(input.cell, "P");
  // Far settings: products of shears with factors up to 4 until an entry reaches 5..12.
  std::mt19937 random(77);
  std::uniform_int_distribution<int> index(0, 2), factor(-4, 4), limit(5, 12);
  for (const CellInput& input : bench::randomBravaisCells(700, 4242, 0.2)) {
    int m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const int reach = limit(random);
    for (int guard = 0; guard < 40; ++guard) {
      const int i = index(random), j = (i + 1 + index(random) % 2) % 3, k = factor(random);
      int next[3] = {m[i][0] + k * m[j][0], m[i][1] + k * m[j][1], m[i][2] + k * m[j][2]};
      if (std::abs(next[0]) > 12 || std::abs(next[1]) > 12 || std::abs(next[2]) > 12) continue;
      for (int c = 0; c < 3; ++c) m[i][c] = next[c];
      int largest = 0;
      for (auto& row : m)
        for (int e : row) largest = std::max(largest, std::abs(e));
      if (largest >= reach) break;
    }
    write(transformed(input.cell, m), "P");
  }
  // Conventional cells with their centring letters.
  const char* letters[] = {"I", "F", "C", "A", "B", "R"};
  std::mt19937 pick(9);
  std::uniform_real_distribution<double> edge(3, 25), wobble(-0.3, 0.3);
  for (int n = 0; n < 300; ++n) {
    const char* letter = letters[n % 6];
    const double a = edge(pick), b = edge(pick), c = edge(pick);
    if (letter[0] == 'R')
      write({stored(a), stored(a + wobble(pick) / 10), stored(c), stored(90 + wobble(pick)),
             stored(90 + wobble(pick)), stored(120 + wobble(pick))},
            letter);
    else
      write({stored(a), stored(b), stored(c), stored(90 + wobble(pick)),
             stored(95 + 20 * std::abs(wobble(pick))), stored(90 + wobble(pick))},
            letter);
  }
  // Cells whose analysis stops or gives no result.
  const float inf = std::numeric_limits<float>::infinity(),
              nan = std::numeric_limits<float>::quiet_NaN();
  const CellParameters stops[] = {
      {10, 10, 10, 10, 10, 150},
      {-5, 5, 5, 90, 90, 90},
      {0, 0, 0, 90, 90, 90},
      {0.01f, 0.01f, 0.01f, 90, 90, 90},
      {nan, 5, 5, 90, 90, 90},
      {inf, 5, 5, 90, 90, 90},
      {1, 0.1f, 150, 90, 90, 90},
      {1, 1, 1000, 60, 60, 90},
      {1e30f, 1e30f, 1e30f, 90, 90, 90},
      {5, 5, 5, 0.03f, 90, 90},
      {1e-30f, 5, 5, 90, 90, 90},
      {5, 5, 5, 179.9f, 90, 90},
  };
  for (const CellParameters& c : stops) write(c, "P");
  write({5.2527f, 5.2527f, 6.9163f, 90, 90, 90}, "I");
  write({4.061f, 4.04f, 56.976f, 90, 96.88f, 90}, "P");
  return 0;
}

// Fixed-seed random cells of the 14 Bravais lattices in random primitive settings, with noise.
#pragma once

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "analysis/analysis.h"
#include "state/numbers.h"

namespace durnix::bench {

struct Vector {
  double x, y, z;
};
inline Vector plus(Vector p, Vector q, double s = 1) {
  return {p.x + s * q.x, p.y + s * q.y, p.z + s * q.z};
}
inline Vector scaled(Vector p, double s) { return {s * p.x, s * p.y, s * p.z}; }
inline double dot(Vector p, Vector q) { return p.x * q.x + p.y * q.y + p.z * q.z; }

// The 14 Bravais lattices: a random conventional cell of each, made primitive, taken to a
// random primitive setting by a few unimodular shears, its angles moved by up to maxNoise
// degrees; entered as P.
inline std::vector<CellInput> randomBravaisCells(size_t count, unsigned seed, double maxNoise) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> length(3, 30), unit(0, 1), noise(-maxNoise, maxNoise);
  const double d2r = std::acos(-1.0) / 180;
  std::vector<CellInput> cells;
  for (size_t n = 0; n < count; ++n) {
    const int type = static_cast<int>(n % 14);
    double a = length(random), b = length(random), c = length(random);
    double alpha = 90, beta = 90, gamma = 90;
    enum { P, C, I, F, R } centring = P;
    switch (type) {
      case 0:
        alpha = 60 + 60 * unit(random);
        beta = 60 + 60 * unit(random);
        gamma = 60 + 60 * unit(random);
        break;  // aP
      case 1:
        beta = 95 + 25 * unit(random);
        break;  // mP
      case 2:
        beta = 95 + 25 * unit(random);
        centring = C;
        break;  // mC
      case 3:
        break;  // oP
      case 4:
        centring = C;
        break;  // oC
      case 5:
        centring = I;
        break;  // oI
      case 6:
        centring = F;
        break;  // oF
      case 7:
        b = a;
        break;  // tP
      case 8:
        b = a;
        centring = I;
        break;  // tI
      case 9:
        b = a;
        gamma = 120;
        break;  // hP
      case 10:
        b = a;
        gamma = 120;
        centring = R;
        break;  // hR
      case 11:
        b = c = a;
        break;  // cP
      case 12:
        b = c = a;
        centring = I;
        break;  // cI
      default:
        b = c = a;
        centring = F;
        break;  // cF
    }
    if (type == 0) {
      // Keep the triclinic cell possible: retry angles until the volume is real.
      while (true) {
        const double ca = std::cos(alpha * d2r), cb = std::cos(beta * d2r),
                     cg = std::cos(gamma * d2r);
        if (1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg > 0.05) break;
        alpha = 60 + 60 * unit(random);
        beta = 60 + 60 * unit(random);
        gamma = 60 + 60 * unit(random);
      }
    }
    // Cartesian conventional axes.
    const double ca = std::cos(alpha * d2r), cb = std::cos(beta * d2r), cg = std::cos(gamma * d2r);
    const double sg = std::sin(gamma * d2r);
    const Vector va{a, 0, 0}, vb{b * cg, b * sg, 0};
    const double cx = c * cb, cy = c * (ca - cb * cg) / sg;
    const Vector vc{cx, cy, std::sqrt(c * c - cx * cx - cy * cy)};
    std::array<Vector, 3> p;
    switch (centring) {
      case P:
        p = {va, vb, vc};
        break;
      case C:
        p = {scaled(plus(va, vb, -1), 0.5), scaled(plus(va, vb), 0.5), vc};
        break;
      case I:
        p = {scaled(plus(plus(vb, vc), va, -1), 0.5), scaled(plus(plus(va, vc), vb, -1), 0.5),
             scaled(plus(plus(va, vb), vc, -1), 0.5)};
        break;
      case F:
        p = {scaled(plus(vb, vc), 0.5), scaled(plus(va, vc), 0.5), scaled(plus(va, vb), 0.5)};
        break;
      case R:
        p = {scaled(plus(plus(scaled(va, 2), vb), vc), 1.0 / 3),
             scaled(plus(plus(vb, vc), va, -1), 1.0 / 3),
             scaled(plus(plus(scaled(vb, -2), vc), va, -1), 1.0 / 3)};
        break;
    }
    // A few random shears p_i += k p_j (|k| <= 1): another primitive setting of the lattice.
    std::uniform_int_distribution<int> index(0, 2), shear(-1, 1), shears(0, 3);
    for (int s = shears(random); s > 0; --s) {
      const int i = index(random), j = (i + 1 + index(random) % 2) % 3;
      p[static_cast<size_t>(i)] =
          plus(p[static_cast<size_t>(i)], p[static_cast<size_t>(j)], shear(random));
    }
    auto len = [](Vector v) { return std::sqrt(dot(v, v)); };
    auto angle = [&](Vector u, Vector v) { return std::acos(dot(u, v) / (len(u) * len(v))) / d2r; };
    CellInput input;
    input.cell = CellParameters{stored(len(p[0])),
                                stored(len(p[1])),
                                stored(len(p[2])),
                                stored(angle(p[1], p[2]) + noise(random)),
                                stored(angle(p[0], p[2]) + noise(random)),
                                stored(angle(p[0], p[1]) + noise(random))};
    input.centring = Centring::P;
    cells.push_back(input);
  }
  return cells;
}

}  // namespace durnix::bench

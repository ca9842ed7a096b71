// Helpers of the screening tests: a record analysed and screened in one call, a fixed-seed
// normal generator, and the deviation of two rows by the metric (independent of the code's
// Cartesian bases and cross products).
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "screening/screening.h"

namespace durnix::screening::testing {

constexpr float kNone = -1;

struct Screened {
  Analysis analysis;
  RecordScreening screening;
  const CellScreening& cell() const { return screening.cells.front(); }
  const ClassificationResult& result(size_t k) const {
    return analysis.cells.front().results.at(k);
  }
};

inline Screened screenCell(const CellParameters& cell, const std::array<float, 6>& su,
                           Centring centring = Centring::P,
                           std::optional<StatedGroup> stated = std::nullopt,
                           const ScreeningSettings& screening = {}, const Settings& settings = {}) {
  CellInput input;
  input.cell = cell;
  input.centring = centring;
  ScreeningInput values = screeningInputOf(input, su);
  values.stated = std::move(stated);
  Screened out;
  out.analysis = analyseRecord(input, settings, screening);
  out.screening = screenRecord(values, input, out.analysis, settings, screening);
  return out;
}

inline StatedGroup hm(const std::string& symbol) {
  return {symbol, "_space_group_name_H-M_alt", {}, 0};
}

// The deviation in degrees between direct row u and reciprocal row h of a cell from the
// metric alone: cos(delta) = |u.h| / (|t| |r|), |t|^2 = u G u, |r|^2 = h G^-1 h.
inline double metricDeviation(const Cell& cell, const Vec3& u, const Vec3& h) {
  const Mat3 g = metricOf(cell);
  const Mat3 gi = inverse(g);
  auto quadratic = [](const Mat3& m, const Vec3& v) {
    double s = 0;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j)
        s += v[static_cast<size_t>(i)] * m(i, j) * v[static_cast<size_t>(j)];
    }
    return s;
  };
  const double cosine = std::fabs(dot(u, h)) / std::sqrt(quadratic(g, u) * quadratic(gi, h));
  return std::acos(std::min(1.0, cosine)) / kDegree;
}

// Fixed-seed Monte Carlo of a deviation: the cell's parameters drawn from normal
// distributions with the s.u.s as standard deviations.
struct MonteCarlo {
  double mean = 0, sd = 0;
  double fractionWithin = 0;  // samples with delta <= `within`
};

inline MonteCarlo monteCarlo(const Cell& cell, const Uncertainties& su, const Vec3& u,
                             const Vec3& h, int samples, double within = 0) {
  std::mt19937_64 engine(4711);
  std::normal_distribution<double> normal;
  double sum = 0, sum2 = 0;
  int inside = 0;
  for (int n = 0; n < samples; ++n) {
    Cell drawn = cell;
    for (size_t k = 0; k < 6; ++k) drawn[k] += su[k] * normal(engine);
    const double d = metricDeviation(drawn, u, h);
    sum += d;
    sum2 += d * d;
    inside += d <= within;
  }
  MonteCarlo out;
  out.mean = sum / samples;
  out.sd = std::sqrt(sum2 / samples - out.mean * out.mean);
  out.fractionWithin = static_cast<double>(inside) / samples;
  return out;
}

}  // namespace durnix::screening::testing

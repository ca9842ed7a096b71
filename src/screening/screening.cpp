// Screening of an analysed cell: deviations with uncertainties, the reported group against the
// metric lattice, the margins of the first result's decisions, and the double-precision
// pre-reduction.
#include "screening/screening.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>

#include "geometry/transform.h"
#include "screening/reduction.h"
#include "tables/matrix_table.h"

namespace durnix::screening {
namespace {

// The widening of the criterion for the axes just outside it, and the search's limit.
constexpr double kOutsideWidening = 0.5;
constexpr double kCriterionLimit = 5.0;
// A margin below this many standard uncertainties marks a decision as unstable.
constexpr double kUnstableMargin = 3.0;
// A reduction matrix with an entry above this is a far setting for the single-precision
// reduction.
constexpr double kFarEntry = 3.0;

// The uncertainties the screening uses: those read (0 where a value has none), else the
// assumed ones; none when the record has none and none are assumed.
std::optional<Uncertainties> effectiveSu(const ScreeningInput& input,
                                         const ScreeningSettings& settings) {
  const bool any = std::any_of(input.su.begin(), input.su.end(), [](double s) { return s >= 0; });
  if (any) {
    Uncertainties su{};
    for (size_t k = 0; k < 6; ++k) su[k] = std::max(0.0, input.su[k]);
    return su;
  }
  if (settings.assumedSu) return *settings.assumedSu;
  return std::nullopt;
}

// The double-precision pre-reduction: the primitive cell of the centring (or the user
// matrix) reduced, and the matrix from the input axes to its axes.
struct PreReduction {
  CellInput input;
  Mat3 fromInput;
};

std::optional<PreReduction> prereduce(const CellInput& input, const Cell& cell) {
  const Mat3 start = input.centring == Centring::X
                         ? fromCore(input.userMatrix)
                         : fromCore(storedMatrix(8 + static_cast<int>(input.centring)));
  if (!std::isfinite(volumeOf(cell)) ||
      std::any_of(cell.begin(), cell.begin() + 3, [](double v) { return !(v > 0); })) {
    return std::nullopt;
  }
  const std::optional<Reduction> reduced = reduceMetric(transformMetric(start, metricOf(cell)));
  if (!reduced) return std::nullopt;
  const Cell c = cellOf(reduced->metric);
  PreReduction out;
  out.input.cell = {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                    static_cast<float>(c[3]), static_cast<float>(c[4]), static_cast<float>(c[5])};
  out.input.centring = Centring::P;
  out.fromInput = multiply(reduced->transform, start);
  return out;
}

// Takes the matrices of an analysis of the pre-reduced cell back to the input axes.
void relativeToInput(CellAnalysis& cell, const PreReduction& pre, const CellInput& original,
                     const Cell& originalCell) {
  cell.inputCell = original.cell;
  cell.inputVolume = static_cast<float>(volumeOf(originalCell));
  const Mat3 reduction = multiply(fromCore(cell.reductionMatrix), pre.fromInput);
  cell.reductionMatrix = toCore(reduction);
  for (ClassificationResult& result : cell.results) {
    const Mat3 transform = multiply(fromCore(result.transform), pre.fromInput);
    result.transform = toCore(transform);
    result.inverse =
        determinant(transform) != 0 ? toCore(inverse(transform)) : cell.reductionMatrix;
  }
}

CellInput asCoreInput(const Cell& cell, const CellInput& like) {
  CellInput out = like;
  out.cell = {static_cast<float>(cell[0]), static_cast<float>(cell[1]),
              static_cast<float>(cell[2]), static_cast<float>(cell[3]),
              static_cast<float>(cell[4]), static_cast<float>(cell[5])};
  return out;
}

// |uh + vk + wl| of every pair of the 37 lattice rows, direct q and reciprocal p (1..37):
// only pairs with 1 or 2 can be two-fold axes.
using IndexProducts = std::array<std::array<uint8_t, 38>, 38>;

const IndexProducts& indexProducts() {
  static const IndexProducts products = [] {
    const LatticeRowList& rows = tableLatticeRows();
    IndexProducts out{};
    for (size_t q = 1; q <= 37; ++q) {
      for (size_t p = 1; p <= 37; ++p) {
        out[q][p] = static_cast<uint8_t>(
            std::abs(rows[q][0] * rows[p][0] + rows[q][1] * rows[p][1] + rows[q][2] * rows[p][2]));
      }
    }
    return out;
  }();
  return products;
}

// The quadratic form u G u^T of a row.
double rowSquare(const Vec3& u, const Mat3& g) {
  return u[0] * u[0] * g(0, 0) + u[1] * u[1] * g(1, 1) + u[2] * u[2] * g(2, 2) +
         2 * (u[0] * u[1] * g(0, 1) + u[0] * u[2] * g(0, 2) + u[1] * u[2] * g(1, 2));
}

// One stored matrix's analysis, pre-reduced when the settings say so.
CellAnalysis analyseOne(const CellInput& input, const Settings& settings,
                        const ScreeningSettings& screening, int stored, const CarryOver& carry) {
  if (screening.prereduce) {
    const Cell cell{decimalValue(input.cell.a),    decimalValue(input.cell.b),
                    decimalValue(input.cell.c),    decimalValue(input.cell.alpha),
                    decimalValue(input.cell.beta), decimalValue(input.cell.gamma)};
    if (const std::optional<PreReduction> pre = prereduce(input, cell)) {
      CellAnalysis out = analyseStoredMatrix(pre->input, settings, stored, carry);
      relativeToInput(out, *pre, input, cell);
      return out;
    }
  }
  return analyseStoredMatrix(input, settings, stored, carry);
}

// The screening of one cell of the analysis.
class CellScreener {
 public:
  CellScreener(const ScreeningInput& input, const CellInput& coreInput, const CellAnalysis& cell,
               const CarryOver& carry, const Settings& settings, const ScreeningSettings& screening,
               const std::optional<ReportedGroup>& reported)
      : input_(input),
        coreInput_(coreInput),
        cell_(cell),
        carry_(carry),
        settings_(settings),
        screening_(screening),
        reported_(reported),
        su_(effectiveSu(input, screening)),
        stencil_(input.cell, su_.value_or(Uncertainties{})),
        reduction_(fromCore(cell.reductionMatrix)),
        reductionInverse_(inverse(reduction_)) {}

  CellScreening run() {
    CellScreening out;
    for (const TwoFoldAxis& axis : cell_.axes) out.axes.push_back(screenAxis(axis));
    for (const ClassificationResult& result : cell_.results) {
      out.results.push_back(screenResult(result));
    }
    out.comparison = compare(out.results);
    if (su_ && !cell_.results.empty()) out.stability = stability(out.results.front());
    if (!screening_.prereduce && cell_.reduced && farSetting()) {
      out.warnings.emplace_back("far_setting");
    }
    return out;
  }

 private:
  // The deviation of an axis from the input cell: its rows, found in the reduced cell, moved
  // back to the input axes (direct rows by R^T, reciprocal rows by R^-1).
  AxisDeviation deviationOf(const TwoFoldAxis& axis) const {
    const Vec3 direct = rowTimes({axis.direct[0], axis.direct[1], axis.direct[2]}, reduction_);
    const Vec3 reciprocal = timesColumn(
        reductionInverse_, {axis.reciprocal[0], axis.reciprocal[1], axis.reciprocal[2]});
    return axisDeviation(stencil_, direct, reciprocal, su_.value_or(Uncertainties{}));
  }

  // The screening of an axis, once for each pair of rows: the results use the axes found.
  AxisScreening screenAxis(const TwoFoldAxis& axis) {
    for (const auto& [rows, done] : screenedAxes_) {
      if (rows.direct == axis.direct && rows.reciprocal == axis.reciprocal) return done;
    }
    screenedAxes_.emplace_back(axis, computeAxis(axis));
    return screenedAxes_.back().second;
  }

  AxisScreening computeAxis(const TwoFoldAxis& axis) const {
    const AxisDeviation d = deviationOf(axis);
    AxisScreening out;
    out.delta = d.delta;
    if (su_) {
      out.sigma = d.sigma;
      // A perfect fit has z 0; a deviation without uncertainty has no finite z.
      if (d.delta == 0) {
        out.z = 0.0;
      } else if (d.sigma > 0) {
        out.z = d.delta / d.sigma;
      }
    }
    return out;
  }

  // A reduction matrix, or its inverse (the input axes in terms of the reduced ones, whose
  // entries the single-precision reduction's error grows with), with an entry above 3.
  bool farSetting() const {
    auto far = [](const Mat3& m) {
      return std::any_of(m.e.begin(), m.e.end(), [](double v) { return std::fabs(v) > kFarEntry; });
    };
    return far(reduction_) || far(reductionInverse_);
  }

  bool withinSu(const AxisScreening& axis) const {
    return axis.delta <= std::max(screening_.suK * axis.sigma.value_or(0), screening_.suFloor);
  }

  ResultScreening screenResult(const ClassificationResult& result) {
    ResultScreening out;
    out.lattice = settingFreeLattice(result.system, result.centring);
    for (const TwoFoldAxis& axis : result.axes) out.axes.push_back(screenAxis(axis));
    if (!su_) return out;
    out.metricSu = std::all_of(out.axes.begin(), out.axes.end(),
                               [&](const AxisScreening& a) { return withinSu(a); });
    if (out.axes.empty()) out.fomZ = 0.0;
    for (const AxisScreening& a : out.axes) {
      if (a.z) out.fomZ = std::max(out.fomZ.value_or(0.0), *a.z);
    }
    return out;
  }

  // The descent past the results the analysis has. The experimental error decides only the
  // verdicts and where the descent ends (after the first result whose figure of merit is
  // within it); so the same stored matrix analysed with a smaller error gives the analysis's
  // results and then the ones further down, and with an error of 0 the whole descent, which
  // ends only at a figure of merit of 0. Each such run is thus a beginning of the whole
  // descent, and the first result of a run that matches is the whole descent's first.
  struct DescentRun {
    float stopError = 0;
    std::vector<ResultScreening> results;
    std::vector<float> foms;
  };

  // The first result of the whole descent for which matches(result, fom) holds; none when no
  // result does. A descent that ends at the error `stopError` is tried first: the caller
  // picks one that likely reaches the result wanted and ends soon after it; when its run has
  // none, the whole descent is run.
  template <typename Match>
  std::optional<std::string> firstInDescent(const Match& matches, float stopError) {
    bool whole = false;
    for (const DescentRun& run : runs_) {
      for (size_t k = 0; k < run.results.size(); ++k) {
        if (matches(run.results[k], run.foms[k])) return run.results[k].lattice;
      }
      whole = whole || run.stopError == 0;
    }
    if (whole) return std::nullopt;
    for (const float error : {std::max(stopError, 0.0f), 0.0f}) {
      const DescentRun& run = descentRun(error);
      for (size_t k = 0; k < run.results.size(); ++k) {
        if (matches(run.results[k], run.foms[k])) return run.results[k].lattice;
      }
      if (error == 0) break;
    }
    return std::nullopt;
  }

  const DescentRun& descentRun(float stopError) {
    Settings deeper = settings_;
    deeper.experimentalError = stopError;
    deeper.firstResultOnly = false;
    deeper.recordSteps = false;
    const CellAnalysis all = analyseOne(coreInput_, deeper, screening_, cell_.storedMatrix, carry_);
    DescentRun& run = runs_.emplace_back();
    run.stopError = stopError;
    for (const ClassificationResult& result : all.results) {
      run.results.push_back(screenResult(result));
      run.foms.push_back(result.figureOfMerit);
    }
    return run;
  }

  // Where a descent for the first result within the s.u.s may end: below the smallest
  // single-precision deviation of the axes outside the s.u.s. Every result before the one
  // wanted has such an axis, so its figure of merit is above this error and the descent goes
  // on past it; it ends soon after a result whose axes all fit.
  float suStopError() {
    float smallest = std::numeric_limits<float>::infinity();
    for (const TwoFoldAxis& axis : cell_.axes) {
      if (!withinSu(screenAxis(axis))) smallest = std::min(smallest, axis.deviation);
    }
    if (!(smallest > 0) || !std::isfinite(smallest)) return 0;
    return std::nextafter(smallest, 0.0f);
  }

  // Whether the whole descent's first result within the s.u.s is its last, the triclinic
  // result without axes, known without running it: no axis the search found fits within the
  // s.u.s, so every result with an axis fails; every axis has a single-precision deviation
  // above 0, so no figure of merit before the pass without axes is 0 and the descent reaches
  // it; and the reduction left the guard room for every pass (one table matrix each, at most
  // one a pass, at most one pass an axis and the last).
  bool onlyTriclinicFits() {
    if (cell_.results.empty() || cell_.stop != Stop::none) return false;
    if (cell_.reductionSteps + 2 * (static_cast<int>(cell_.axes.size()) + 1) >=
        kReductionStepLimit) {
      return false;
    }
    for (const TwoFoldAxis& axis : cell_.axes) {
      if (!(axis.deviation > 0) || withinSu(screenAxis(axis))) return false;
    }
    return true;
  }

  Comparison compare(const std::vector<ResultScreening>& results) {
    Comparison out;
    if (!results.empty()) out.criterion = results.front().lattice;
    // Within the error: the first result the analysis calls metric; else further down.
    for (size_t k = 0; k < results.size() && !out.error; ++k) {
      if (cell_.results[k].verdict == Verdict::metric) out.error = results[k].lattice;
    }
    if (!out.error && !results.empty()) {
      const float error = settings_.experimentalError;
      out.error =
          firstInDescent([&](const ResultScreening&, float fom) { return fom <= error; }, error);
    }
    if (su_ && !results.empty()) {
      for (const ResultScreening& r : results) {
        if (r.metricSu.value_or(false)) {
          out.su = r.lattice;
          break;
        }
      }
      if (!out.su && onlyTriclinicFits())
        out.su = settingFreeLattice(CrystalSystem::triclinic, Centring::P);
      if (!out.su) {
        out.su = firstInDescent(
            [](const ResultScreening& r, float) { return r.metricSu.value_or(false); },
            suStopError());
      }
    }
    if (!reported_ || !reported_->known) {
      out.flag = Flag::unknown;
      return out;
    }
    out.reported = reported_->lattice;
    const int order = holohedryOrder(reported_->lattice);
    const std::optional<std::string>& metric = su_ ? out.su : out.error;
    if (breaksReportedSystem()) {
      out.flag = Flag::inconsistent;
    } else if (metric && holohedryOrder(*metric) > order) {
      out.flag = Flag::higher;
    } else if (out.criterion && holohedryOrder(*out.criterion) > order) {
      out.flag = Flag::pseudoHigher;
    } else {
      out.flag = Flag::consistent;
    }
    return out;
  }

  // Whether the input cell, in the setting given, breaks the metric constraints of the
  // reported crystal system by more than max(k sigma, floor), or without s.u.s by more than
  // the experimental error (angles) or the same relative amount (lengths).
  bool breaksReportedSystem() const {
    const Cell& p = input_.cell;
    const Uncertainties su = su_.value_or(Uncertainties{});
    const double error = settings_.experimentalError;
    auto angleOff = [&](double difference, double sigma) {
      const double limit = su_ ? std::max(screening_.suK * sigma, screening_.suFloor) : error;
      return std::fabs(difference) > limit;
    };
    auto rightAngle = [&](size_t k) { return !angleOff(p[k] - 90, su[k]); };
    auto angleIs = [&](size_t k, double value) { return !angleOff(p[k] - value, su[k]); };
    auto equalAngles = [&](size_t i, size_t j) {
      return !angleOff(p[i] - p[j], std::hypot(su[i], su[j]));
    };
    auto equalLengths = [&](size_t i, size_t j) {
      const double relative = (su_ ? screening_.suFloor : error) * kDegree;
      const double floor = relative * (p[i] + p[j]) / 2;
      const double limit = su_ ? std::max(screening_.suK * std::hypot(su[i], su[j]), floor) : floor;
      return std::fabs(p[i] - p[j]) <= limit;
    };
    const std::string& system = reported_->system;
    if (system == "monoclinic") {
      // The angles at axis a are beta and gamma, at b alpha and gamma, at c alpha and beta.
      static constexpr size_t kAnglesAt[3][2] = {{4, 5}, {3, 5}, {3, 4}};
      size_t axis = 0;
      if (reported_->uniqueAxis) {
        axis = static_cast<size_t>(reported_->uniqueAxis - 'a');
      } else {
        double best = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < 3; ++k) {
          const double off =
              std::max(std::fabs(p[kAnglesAt[k][0]] - 90), std::fabs(p[kAnglesAt[k][1]] - 90));
          if (off < best) best = off, axis = k;
        }
      }
      return !(rightAngle(kAnglesAt[axis][0]) && rightAngle(kAnglesAt[axis][1]));
    }
    const bool rightAngles = rightAngle(3) && rightAngle(4) && rightAngle(5);
    if (system == "orthorhombic") return !rightAngles;
    if (system == "tetragonal") return !(rightAngles && equalLengths(0, 1));
    if (system == "cubic") {
      return !(rightAngles && equalLengths(0, 1) && equalLengths(1, 2) && equalLengths(0, 2));
    }
    if (system == "trigonal" || system == "hexagonal") {
      if (reported_->lattice == "hR" && input_.centring != Centring::R) {
        return !(equalLengths(0, 1) && equalLengths(1, 2) && equalLengths(0, 2) &&
                 equalAngles(3, 4) && equalAngles(4, 5) && equalAngles(3, 5));
      }
      return !(equalLengths(0, 1) && rightAngle(3) && rightAngle(4) && angleIs(5, 120));
    }
    return false;
  }

  Stability stability(const ResultScreening& first) {
    Stability out;
    const double criterion = settings_.axisCriterion;
    // The input cell's metric in the reduced axes, for the second search and the reduction's
    // conditions.
    const Vec3 cosines = anglesCosines(input_.cell);
    const Mat3 reducedMetric = transformMetric(reduction_, metricOf(input_.cell, cosines));
    // Criterion margin: the axes in use against the criterion from inside, the axes a wider
    // search finds against it from outside.
    double margin = std::numeric_limits<double>::infinity();
    for (const AxisScreening& a : first.axes) {
      if (a.sigma && *a.sigma > 0) margin = std::min(margin, (criterion - a.delta) / *a.sigma);
    }
    if (criterion < kCriterionLimit) {
      const double wider = std::min(criterion + kOutsideWidening, kCriterionLimit);
      for (const TwoFoldAxis& axis : axesOutside(reducedMetric, criterion, wider)) {
        if (foundWithinCriterion(axis)) continue;
        const AxisScreening a = screenAxis(axis);
        if (a.sigma && *a.sigma > 0) margin = std::min(margin, (a.delta - criterion) / *a.sigma);
      }
    }
    if (std::isfinite(margin)) out.criterionMargin = margin;
    // Verdict margin: the axis that sets the figure of merit against the experimental error.
    const AxisScreening* worst = nullptr;
    for (const AxisScreening& a : first.axes) {
      if (!worst || a.delta > worst->delta) worst = &a;
    }
    if (worst && worst->sigma && *worst->sigma > 0) {
      out.verdictMargin = (settings_.experimentalError - worst->delta) / *worst->sigma;
    }
    out.reductionMargin = reductionMargin(cosines, reducedMetric);
    if (out.criterionMargin && *out.criterionMargin < kUnstableMargin) {
      out.flags.emplace_back("unstable_bravais");
    }
    if (out.verdictMargin && std::fabs(*out.verdictMargin) < kUnstableMargin) {
      out.flags.emplace_back("unstable_verdict");
    }
    if (out.reductionMargin && *out.reductionMargin < kUnstableMargin) {
      out.flags.emplace_back("unstable_setting");
    }
    if (screening_.stabilitySamples > 0) out.samples = samples();
    return out;
  }

  // The second search: every pair of a direct and a reciprocal row of the axis search's 37
  // lattice rows with |uh + vk + wl| = 1 or 2 whose directions in the reduced cell, in double
  // precision, are more than `criterion` and at most `wider` degrees apart.
  //
  // A direct row t and a reciprocal row r have the dot product t . r = uh + vk + wl = n
  // whatever the cell, so cos^2(delta) = n^2 / (|t|^2 |r|^2), and delta lies in the range
  // when n^2 (1 + tan^2 criterion) < |t|^2 |r|^2 <= n^2 (1 + tan^2 wider): for each direct row
  // and n, only the reciprocal rows whose squared lengths fall in that narrow window can pair
  // with it. With both kinds of rows sorted by length the windows move one way as the direct
  // rows grow, so that one sweep a value of n finds every candidate.
  std::vector<TwoFoldAxis> axesOutside(const Mat3& g, double criterion, double wider) const {
    std::vector<TwoFoldAxis> out;
    if (!cell_.reduced) return out;
    const Mat3 reciprocal = inverse(g);
    const LatticeRowList& rows = tableLatticeRows();
    struct Row {
      double square;
      uint8_t n;
    };
    std::array<Row, 37> direct{}, byLength{};
    for (size_t n = 1; n <= 37; ++n) {
      const Vec3 row{static_cast<double>(rows[n][0]), static_cast<double>(rows[n][1]),
                     static_cast<double>(rows[n][2])};
      direct[n - 1] = {rowSquare(row, g), static_cast<uint8_t>(n)};
      byLength[n - 1] = {rowSquare(row, reciprocal), static_cast<uint8_t>(n)};
    }
    auto shorter = [](const Row& x, const Row& y) { return x.square < y.square; };
    std::sort(direct.begin(), direct.end(), shorter);
    std::sort(byLength.begin(), byLength.end(), shorter);
    const double inner = std::tan(criterion * kDegree), outer = std::tan(wider * kDegree);
    const double innerFactor = 1 + inner * inner, outerFactor = 1 + outer * outer;
    const IndexProducts& products = indexProducts();
    for (const int n : {1, 2}) {
      const double n2 = n * n;
      // The window's ends as indices into byLength: from the longest reciprocal rows down.
      size_t low = byLength.size(), high = byLength.size();
      for (const Row& t : direct) {
        // The window, a little wider than the test below, which decides.
        const double lowest = n2 * innerFactor / t.square * (1 - 1e-9);
        const double highest = n2 * outerFactor / t.square * (1 + 1e-9);
        while (high > 0 && byLength[high - 1].square > highest) --high;
        while (low > 0 && byLength[low - 1].square >= lowest) --low;
        for (size_t k = low; k < high; ++k) {
          const size_t q = t.n, p = byLength[k].n;
          if (products[q][p] != n) continue;
          const double product = t.square * byLength[k].square;
          if (product <= n2 * innerFactor || product > n2 * outerFactor) continue;
          TwoFoldAxis axis{};
          for (size_t c = 0; c < 3; ++c) {
            axis.direct[c] = rows[q][c];
            axis.reciprocal[c] = rows[p][c];
          }
          out.push_back(axis);
        }
      }
    }
    return out;
  }

  bool foundWithinCriterion(const TwoFoldAxis& axis) const {
    return std::any_of(cell_.axes.begin(), cell_.axes.end(), [&](const TwoFoldAxis& found) {
      return found.direct == axis.direct && found.reciprocal == axis.reciprocal;
    });
  }

  // The smallest slack / sigma(slack) of the reduction's conditions on the reduced cell in
  // double precision; a slack that symmetry forces to zero is a choice between equivalent
  // settings and no margin. `g` is the input metric in the reduced axes, `cosines` those of the
  // input angles.
  std::optional<double> reductionMargin(const Vec3& cosines, const Mat3& g) const {
    if (!cell_.reduced) return std::nullopt;
    // A cell one step away in parameter p: only an angle's own cosine changes.
    auto slacksOf = [&](const Cell& c, size_t p) {
      Vec3 shifted = cosines;
      if (p >= 3) shifted[p - 3] = std::cos(c[p] * kDegree);
      return reductionSlacks(transformMetric(reduction_, metricOf(c, shifted)));
    };
    const double scale = g(0, 0) + g(1, 1) + g(2, 2);
    const std::array<double, 9> slacks = reductionSlacks(g);
    // First-order propagation by central differences, each shifted cell once for all slacks.
    std::array<double, 9> variance{};
    for (size_t p = 0; p < 6; ++p) {
      if (!((*su_)[p] > 0)) continue;
      const double h = differenceStep(input_.cell, p);
      Cell up = input_.cell, down = input_.cell;
      up[p] += h;
      down[p] -= h;
      const std::array<double, 9> high = slacksOf(up, p), low = slacksOf(down, p);
      for (size_t k = 0; k < 9; ++k) {
        const double derivative = (high[k] - low[k]) / (2 * h);
        variance[k] += derivative * derivative * (*su_)[p] * (*su_)[p];
      }
    }
    std::optional<double> margin;
    for (size_t k = 0; k < slacks.size(); ++k) {
      if (std::isnan(slacks[k]) || std::fabs(slacks[k]) < 1e-6 * scale) continue;
      const double sigma = std::sqrt(variance[k]);
      // Below 1e-9 of the scale the slack does not depend on a parameter with an s.u.: what
      // the central differences leave is rounding.
      if (!(sigma > 1e-9 * scale)) continue;
      const double m = slacks[k] / sigma;
      if (!margin || m < *margin) margin = m;
    }
    return margin;
  }

  // Whether two matrices give the same conventional cell from the input cell, within the
  // experimental error in angles and the same relative amount in lengths: the same setting
  // or one the lattice's symmetry makes equivalent.
  bool equivalentSetting(const TransformMatrix& m, const TransformMatrix& n) const {
    const Mat3 g = metricOf(input_.cell);
    const Cell p = cellOf(transformMetric(fromCore(m), g));
    const Cell q = cellOf(transformMetric(fromCore(n), g));
    const double error = settings_.experimentalError;
    for (size_t k = 0; k < 3; ++k) {
      if (std::fabs(p[k] - q[k]) > error * kDegree * (p[k] + q[k]) / 2) return false;
      if (std::fabs(p[k + 3] - q[k + 3]) > error) return false;
    }
    return true;
  }

  SampleFractions samples() const {
    std::mt19937_64 engine(kSampleSeed);
    auto uniform = [&] { return (static_cast<double>(engine() >> 11) + 0.5) * 0x1.0p-53; };
    bool haveSpare = false;
    double spare = 0;
    auto normal = [&] {
      if (haveSpare) {
        haveSpare = false;
        return spare;
      }
      const double r = std::sqrt(-2 * std::log(uniform())), phi = 2 * kPi * uniform();
      spare = r * std::sin(phi);
      haveSpare = true;
      return r * std::cos(phi);
    };
    Settings first = settings_;
    first.firstResultOnly = true;
    first.recordSteps = false;
    const ClassificationResult& reference = cell_.results.front();
    const std::string lattice = settingFreeLattice(reference.system, reference.centring);
    SampleFractions out;
    out.n = screening_.stabilitySamples;
    int sameLattice = 0, sameVerdict = 0, sameSetting = 0;
    for (int n = 0; n < out.n; ++n) {
      Cell perturbed = input_.cell;
      for (size_t k = 0; k < 6; ++k) perturbed[k] += (*su_)[k] * normal();
      const CellAnalysis copy = analyseOne(asCoreInput(perturbed, coreInput_), first, screening_,
                                           cell_.storedMatrix, carry_);
      if (copy.results.empty()) continue;
      const ClassificationResult& r = copy.results.front();
      sameLattice += settingFreeLattice(r.system, r.centring) == lattice;
      sameVerdict += r.verdict == reference.verdict;
      sameSetting += equivalentSetting(r.transform, reference.transform);
    }
    const double count = out.n;
    out.sameLattice = sameLattice / count;
    out.sameVerdict = sameVerdict / count;
    out.sameSetting = sameSetting / count;
    return out;
  }

  const ScreeningInput& input_;
  const CellInput& coreInput_;
  const CellAnalysis& cell_;
  const CarryOver& carry_;  // what the stored matrix's analysis started from
  const Settings& settings_;
  const ScreeningSettings& screening_;
  const std::optional<ReportedGroup>& reported_;
  std::optional<Uncertainties> su_;
  CellStencil stencil_;
  Mat3 reduction_, reductionInverse_;
  std::vector<DescentRun> runs_;  // descents past the analysis's results
  std::vector<std::pair<TwoFoldAxis, AxisScreening>> screenedAxes_;
};

}  // namespace

ScreeningInput screeningInputOf(const CellInput& input, const std::array<float, 6>& su) {
  ScreeningInput out;
  const CellParameters& c = input.cell;
  out.cell = {decimalValue(c.a),     decimalValue(c.b),    decimalValue(c.c),
              decimalValue(c.alpha), decimalValue(c.beta), decimalValue(c.gamma)};
  // An uncertainty's last digits matter little: it is taken as it is held.
  for (size_t k = 0; k < 6; ++k) out.su[k] = su[k] >= 0 ? static_cast<double>(su[k]) : -1;
  out.centring = input.centring;
  out.userMatrix = input.userMatrix;
  return out;
}

const char* flagName(Flag flag) {
  switch (flag) {
    case Flag::inconsistent:
      return "inconsistent";
    case Flag::higher:
      return "higher";
    case Flag::pseudoHigher:
      return "pseudo_higher";
    case Flag::consistent:
      return "consistent";
    case Flag::unknown:
      break;
  }
  return "unknown";
}

std::string settingFreeLattice(CrystalSystem system, Centring centring) {
  switch (system) {
    case CrystalSystem::triclinic:
      return "aP";
    case CrystalSystem::monoclinic:
      return centring == Centring::P ? "mP" : "mC";
    case CrystalSystem::orthorhombic:
      if (centring == Centring::A || centring == Centring::B || centring == Centring::C) {
        return "oC";
      }
      return std::string("o") + std::string(centringLetter(centring));
    case CrystalSystem::tetragonal:
      // A C-centred tetragonal cell is a primitive one turned by 45 degrees about c, and an
      // F-centred one a body-centred one.
      return centring == Centring::P || centring == Centring::C ? "tP" : "tI";
    case CrystalSystem::trigonal:
      return "hR";
    case CrystalSystem::hexagonal:
      return "hP";
    case CrystalSystem::cubic:
      break;
  }
  return std::string("c") + std::string(centringLetter(centring));
}

int holohedryOrder(const std::string& lattice) {
  if (lattice.size() != 2) return 0;
  if (lattice == "hR") return 12;
  switch (lattice[0]) {
    case 'a':
      return 2;
    case 'm':
      return 4;
    case 'o':
      return 8;
    case 't':
      return 16;
    case 'h':
      return 24;
    case 'c':
      return 48;
    default:
      return 0;
  }
}

Analysis analyseRecord(const CellInput& input, const Settings& settings,
                       const ScreeningSettings& screening) {
  if (!screening.prereduce) return analyse(input, settings);
  Analysis analysis;
  const StoredMatrixRange range = storedMatrixRange(settings.loop, settings.determinantLimit);
  CarryOver carry = CarryOver::initial();
  for (int n = range.first; n <= range.last; ++n) {
    analysis.cells.push_back(analyseOne(input, settings, screening, n, carry));
    carry = analysis.cells.back().carry;
    const Stop stop = analysis.cells.back().stop;
    if (stop != Stop::none && stop != Stop::degenerateCell && stop != Stop::noSystemFits) {
      analysis.stop = stop;
      break;
    }
  }
  return analysis;
}

RecordScreening screenRecord(const ScreeningInput& input, const CellInput& coreInput,
                             const Analysis& analysis, const Settings& settings,
                             const ScreeningSettings& screening) {
  std::optional<ReportedGroup> reported;
  if (input.stated) reported = resolveReportedGroup(*input.stated);
  return screenRecord(input, coreInput, analysis, settings, screening, std::move(reported));
}

RecordScreening screenRecord(const ScreeningInput& input, const CellInput& coreInput,
                             const Analysis& analysis, const Settings& settings,
                             const ScreeningSettings& screening,
                             std::optional<ReportedGroup> reported) {
  RecordScreening out;
  out.reported = std::move(reported);
  const CarryOver initial = CarryOver::initial();
  for (size_t k = 0; k < analysis.cells.size(); ++k) {
    const CarryOver& carry = k == 0 ? initial : analysis.cells[k - 1].carry;
    out.cells.push_back(
        CellScreener(input, coreInput, analysis.cells[k], carry, settings, screening, out.reported)
            .run());
    out.cells.back().input = input.cell;
  }
  return out;
}

}  // namespace durnix::screening

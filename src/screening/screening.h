// Screening of an analysed cell in double precision on the input values: the reported space
// group against the metric lattice, the deviations of the two-fold axes with their standard
// uncertainties, and how close each decision of the first result is.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "screening/deviation.h"
#include "screening/reported_group.h"

namespace durnix::screening {

struct ScreeningInput {
  Cell cell{};  // the values as read (see decimalValue)
  // Uncertainties as read; negative where a value has none.
  std::array<double, 6> su{-1, -1, -1, -1, -1, -1};
  Centring centring = Centring::P;
  TransformMatrix userMatrix = TransformMatrix::identity();
  std::optional<StatedGroup> stated;  // the space group the record states
};

// The input of a record as the core takes it, and its values in double.
ScreeningInput screeningInputOf(const CellInput& input, const std::array<float, 6>& su);

struct ScreeningSettings {
  double suK = 3;         // an axis fits within its s.u.s when delta <= max(k sigma, floor)
  double suFloor = 0.01;  // degrees
  // Uncertainties for records without any.
  std::optional<std::array<double, 6>> assumedSu;
  int stabilitySamples = 0;  // perturbed copies within the s.u.s
  bool prereduce = false;    // reduce in double precision before the analysis
};

// The generator of the perturbed copies: std::mt19937_64 seeded with kSampleSeed, uniform
// deviates from its top 53 bits, normal deviates by the Box-Muller transform (both of a
// pair used); copy n takes six normal deviates in parameter order, value + su * deviate.
constexpr unsigned long long kSampleSeed = 20261220;

struct AxisScreening {
  double delta = 0;             // degrees, from the input cell in double precision
  std::optional<double> sigma;  // null without s.u.s
  std::optional<double> z;      // delta / sigma; null without s.u.s or where sigma is 0
};

struct ResultScreening {
  std::string lattice;              // the setting-free Bravais type: mI -> mC, oA, oB -> oC
  std::vector<AxisScreening> axes;  // the axes the result uses, in its order
  std::optional<double> fomZ;       // the largest z
  std::optional<bool> metricSu;     // every axis within max(k sigma, floor)
};

enum class Flag { inconsistent, higher, pseudoHigher, consistent, unknown };
const char* flagName(Flag flag);  // "inconsistent", "higher", "pseudo_higher", ...

struct Comparison {
  std::optional<std::string> reported;   // the reported group's lattice
  std::optional<std::string> criterion;  // the first result's lattice
  std::optional<std::string> error;      // the first result within the experimental error
  std::optional<std::string> su;         // the first result within the s.u.s
  Flag flag = Flag::unknown;
};

struct SampleFractions {
  int n = 0;
  double sameLattice = 0, sameVerdict = 0, sameSetting = 0;
};

struct Stability {
  std::optional<double> criterionMargin, verdictMargin, reductionMargin;
  std::vector<std::string> flags;  // unstable_bravais, unstable_verdict, unstable_setting
  std::optional<SampleFractions> samples;
};

// The screening of one stored matrix's analysis.
struct CellScreening {
  std::vector<AxisScreening> axes;  // every axis the search found, in the analysis's order
  std::vector<ResultScreening> results;
  Comparison comparison;
  std::optional<Stability> stability;  // with s.u.s (given or assumed) only
  std::vector<std::string> warnings;   // far_setting
  Cell input{};  // the input cell the screening worked on, as read (see decimalValue)
};

struct RecordScreening {
  std::optional<ReportedGroup> reported;
  std::vector<CellScreening> cells;  // one for each cell of the analysis
};

// The analysis of a record: analyse() itself, or with `prereduce` the analysis of the cell
// reduced in double precision, its matrices (reduction, results and inverses) taken back to
// the input axes. A cell that cannot be reduced in double precision is analysed as given.
Analysis analyseRecord(const CellInput& input, const Settings& settings,
                       const ScreeningSettings& screening);

// The screening of an analysis made by analyseRecord with the same settings.
RecordScreening screenRecord(const ScreeningInput& input, const CellInput& coreInput,
                             const Analysis& analysis, const Settings& settings,
                             const ScreeningSettings& screening);
// The same with the record's group already resolved (input.stated is not looked at): for
// many records of a few groups, each resolved once.
RecordScreening screenRecord(const ScreeningInput& input, const CellInput& coreInput,
                             const Analysis& analysis, const Settings& settings,
                             const ScreeningSettings& screening,
                             std::optional<ReportedGroup> reported);

// The setting-free Bravais type of a result ("mC" for mI, "oC" for oA and oB).
std::string settingFreeLattice(CrystalSystem system, Centring centring);
// The order of the holohedry of a setting-free lattice (aP 2 .. cubic 48); 0 when unknown.
int holohedryOrder(const std::string& lattice);

}  // namespace durnix::screening

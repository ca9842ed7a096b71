// Many cells at once on C++ threads, into columns of numpy arrays.
//
// The rows are those of the batch program's CSV output: one a cell with its first result
// (levels "first"), or one a result (levels "all"), a stored matrix's stop on its last row; a
// cell without result gives one row with the reason. Texts (systems, centrings, verdicts,
// errors) are columns of small codes into lists of categories, so that the Python side makes
// pandas categoricals from them without a loop over the cells.
#include "python/analyse_many.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "formats/json_record.h"
#include "formats/record.h"
#include "python/arguments.h"
#include "python/parallel.h"
#include "screening/screening.h"
#include "screening/setting.h"
#include "state/numbers.h"

namespace durnix::python {
namespace {

constexpr size_t kChunk = 256;  // cells a chunk of work
constexpr int8_t kNone = -1;
constexpr std::array<float, 6> kNoSu{-1, -1, -1, -1, -1, -1};
// Where the groups of analyse_many come from: its argument.
constexpr const char* kReportedSource = "reported";

// The error codes: the stops of the core in the order of Stop, then the writer's own.
constexpr int32_t kNonFiniteCode = 7;
constexpr int32_t kFirstMessageCode = 8;  // messages that name a value, numbered per run

std::vector<std::string> fixedErrors() {
  std::vector<std::string> errors;
  for (int k = 0; k <= static_cast<int>(Stop::noSystemFits); ++k) {
    errors.emplace_back(stopReason(static_cast<Stop>(k)));
  }
  errors.emplace_back("the analysis gave a number that is not finite");
  return errors;
}

// The centrings in the order of their codes (Centring - 1).
constexpr const char* kCentrings[] = {"P", "I", "R", "F", "A", "B", "C", "X"};

// The screening's categories: the setting-free lattices, the crystal systems of the reported
// groups, the flags (in the order of screening::Flag) and the stability flags (a bit each).
constexpr const char* kLattices[] = {"aP", "mP", "mC", "oP", "oC", "oI", "oF",
                                     "tP", "tI", "hR", "hP", "cP", "cI", "cF"};
constexpr const char* kReportedSystems[] = {"triclinic", "monoclinic", "orthorhombic", "tetragonal",
                                            "trigonal",  "hexagonal",  "cubic"};
constexpr const char* kStabilityFlags[] = {"unstable_bravais", "unstable_verdict",
                                           "unstable_setting"};

template <size_t N>
int8_t codeOf(const char* const (&names)[N], std::string_view name) {
  for (size_t k = 0; k < N; ++k) {
    if (name == names[k]) return static_cast<int8_t>(k);
  }
  return kNone;
}

int8_t latticeCode(const std::optional<std::string>& lattice) {
  return lattice ? codeOf(kLattices, *lattice) : kNone;
}

// The screening fields of a row (with the screening on); NaN and kNone where it has none.
struct ScreeningRow {
  int8_t lattice = kNone;  // the result's setting-free lattice
  double fomZ = NAN;
  int8_t metricSu = kNone;  // 0 false, 1 true
  int8_t criterion = kNone, error = kNone, su = kNone, flag = kNone;
  double criterionMargin = NAN, verdictMargin = NAN, reductionMargin = NAN;
  int8_t stabilityFlags = kNone;  // a bit a flag of kStabilityFlags; kNone without any
  double sameLattice = NAN, sameVerdict = NAN, sameSetting = NAN;
};

// The settings fields of a result's row (with the screening on), apart from the row so that
// the rows without screening stay small: the result's ideal cell, and the result in the
// input's own axes (its centring, cell, matrix by rows and ideal cell) where the input
// already is a conventional cell of its lattice; NaN and kNone where it has none.
struct SettingsRow {
  std::array<double, 6> ideal{NAN, NAN, NAN, NAN, NAN, NAN};
  int8_t inputSettingCentring = kNone;
  std::array<double, 6> inputSettingCell{NAN, NAN, NAN, NAN, NAN, NAN};
  std::array<double, 9> inputSettingMatrix{NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
  std::array<double, 6> inputSettingIdeal{NAN, NAN, NAN, NAN, NAN, NAN};
};

int8_t centringCode(Centring centring) {
  return static_cast<int8_t>(static_cast<int>(centring) - 1);
}

// One output row.
struct Row {
  int64_t input = 0;                               // the cell's row in the input
  int16_t storedMatrix = 0, determinantClass = 0;  // 0 outside a loop
  bool reduced = false;
  CellParameters reducedCell;
  float reducedVolume = 0;
  int16_t level = 0;  // 0: no result
  int8_t system = kNone, centring = kNone, verdict = kNone;
  CellParameters cell;  // the conventional cell
  float volume = 0;
  Matrix3 matrix;
  float fom = 0;
  int32_t error = -1;
  int32_t reported = -1;  // the cell's group: a code into the symbols given
  ScreeningRow screening;
};

// A number as the records hold it (see formats::appendRecordNumber): a zero of either sign is 0.
float recordNumber(float value) { return value == 0 ? 0.0f : value; }

// A matrix element as the records hold it (formats::recordMatrixElement). Most elements are
// whole numbers or halves, which are already the values of their fractions: for them the
// search of the nearest fraction is left out.
float recordElement(float value) {
  const float twice = value * 2;
  if (std::fabs(value) < 1e6f && static_cast<float>(static_cast<int32_t>(twice)) == twice) {
    return recordNumber(value);
  }
  return recordNumber(formats::recordMatrixElement(value));
}

// The columns, written by many threads, each row by one. Their numbers are those of the
// records: matrix elements as formats::recordMatrixElement gives them.
class Columns {
 public:
  Columns(size_t rows, bool loop, bool screen) : rows_(rows), loop_(loop), screen_(screen) {}

  // Allocates the arrays (with the GIL held).
  void allocate() {
    cell_ = make<int64_t>("cell");
    if (loop_) {
      storedMatrix_ = make<int16_t>("stored_matrix");
      determinantClass_ = make<int16_t>("determinant_class");
    }
    for (size_t k = 0; k < 6; ++k) input_[k] = make<float>(std::string("input_") + names()[k]);
    if (screen_) {
      for (size_t k = 0; k < 6; ++k) su_[k] = make<float>(std::string("su_") + names()[k]);
    }
    inputCentring_ = make<int8_t>("input_centring");
    for (size_t k = 0; k < 6; ++k) reduced_[k] = make<float>(std::string("reduced_") + names()[k]);
    reducedVolume_ = make<float>("reduced_volume");
    level_ = make<int16_t>("level");
    system_ = make<int8_t>("system");
    centring_ = make<int8_t>("centring");
    for (size_t k = 0; k < 6; ++k) result_[k] = make<float>(names()[k]);
    volume_ = make<float>("volume");
    for (size_t k = 0; k < 9; ++k) {
      matrix_[k] = make<float>("m" + std::to_string(k / 3 + 1) + std::to_string(k % 3 + 1));
    }
    fom_ = make<float>("fom");
    verdict_ = make<int8_t>("verdict");
    error_ = make<int32_t>("error");
    if (!screen_) return;
    reported_ = make<int32_t>("reported");
    lattice_ = make<int8_t>("lattice");
    fomZ_ = make<double>("fom_z");
    metricSu_ = make<int8_t>("metric_su");
    criterion_ = make<int8_t>("comparison_criterion");
    errorLattice_ = make<int8_t>("comparison_error");
    suLattice_ = make<int8_t>("comparison_su");
    flag_ = make<int8_t>("flag");
    criterionMargin_ = make<double>("criterion_margin");
    verdictMargin_ = make<double>("verdict_margin");
    reductionMargin_ = make<double>("reduction_margin");
    stabilityFlags_ = make<int8_t>("stability_flags");
    sameLattice_ = make<double>("same_lattice");
    sameVerdict_ = make<double>("same_verdict");
    sameSetting_ = make<double>("same_setting");
    warnings_ = make<int32_t>("warnings");
    for (size_t k = 0; k < 6; ++k) ideal_[k] = make<double>(std::string("ideal_") + names()[k]);
    inputSettingCentring_ = make<int8_t>("input_setting_centring");
    for (size_t k = 0; k < 6; ++k) {
      inputSetting_[k] = make<double>(std::string("input_setting_") + names()[k]);
    }
    for (size_t k = 0; k < 9; ++k) {
      inputSettingMatrix_[k] =
          make<double>("input_setting_m" + std::to_string(k / 3 + 1) + std::to_string(k % 3 + 1));
    }
    for (size_t k = 0; k < 6; ++k) {
      inputSettingIdeal_[k] = make<double>(std::string("input_setting_ideal_") + names()[k]);
    }
  }

  // `su` is the cell's six s.u.s as held (negative where none), with the screening on.
  // `settings` is the row's settings fields (null: none).
  void put(size_t r, const Row& row, const double* input, const float* su, int8_t inputCentring,
           int32_t error, const SettingsRow* settings) {
    cell_[r] = row.input;
    if (loop_) {
      storedMatrix_[r] = row.storedMatrix;
      determinantClass_[r] = row.determinantClass;
    }
    for (size_t k = 0; k < 6; ++k) input_[k][r] = recordNumber(stored(input[k]));
    inputCentring_[r] = inputCentring;
    for (size_t k = 0; k < 6; ++k) {
      reduced_[k][r] = row.reduced ? recordNumber(formats::parameter(row.reducedCell, k)) : NAN;
    }
    reducedVolume_[r] = row.reduced ? recordNumber(row.reducedVolume) : NAN;
    level_[r] = row.level;
    system_[r] = row.system;
    centring_[r] = row.centring;
    const bool result = row.level > 0;
    for (size_t k = 0; k < 6; ++k) {
      result_[k][r] = result ? recordNumber(formats::parameter(row.cell, k)) : NAN;
    }
    volume_[r] = result ? recordNumber(row.volume) : NAN;
    for (size_t k = 0; k < 9; ++k) {
      matrix_[k][r] = result ? recordElement(row.matrix.element[k]) : NAN;
    }
    fom_[r] = result ? recordNumber(row.fom) : NAN;
    verdict_[r] = row.verdict;
    error_[r] = error;
    if (!screen_) return;
    for (size_t k = 0; k < 6; ++k) su_[k][r] = su[k] >= 0 ? recordNumber(su[k]) : NAN;
    const ScreeningRow& s = row.screening;
    reported_[r] = row.reported;
    lattice_[r] = s.lattice;
    fomZ_[r] = s.fomZ;
    metricSu_[r] = s.metricSu;
    criterion_[r] = s.criterion;
    errorLattice_[r] = s.error;
    suLattice_[r] = s.su;
    flag_[r] = s.flag;
    criterionMargin_[r] = s.criterionMargin;
    verdictMargin_[r] = s.verdictMargin;
    reductionMargin_[r] = s.reductionMargin;
    stabilityFlags_[r] = s.stabilityFlags;
    sameLattice_[r] = s.sameLattice;
    sameVerdict_[r] = s.sameVerdict;
    sameSetting_[r] = s.sameSetting;
    warnings_[r] = -1;  // the rows with warnings get their codes afterwards
    static const SettingsRow kNoSettings;
    const SettingsRow& t = settings != nullptr ? *settings : kNoSettings;
    for (size_t k = 0; k < 6; ++k) ideal_[k][r] = t.ideal[k];
    inputSettingCentring_[r] = t.inputSettingCentring;
    for (size_t k = 0; k < 6; ++k) inputSetting_[k][r] = t.inputSettingCell[k];
    for (size_t k = 0; k < 9; ++k) inputSettingMatrix_[k][r] = t.inputSettingMatrix[k];
    for (size_t k = 0; k < 6; ++k) inputSettingIdeal_[k][r] = t.inputSettingIdeal[k];
  }

  py::dict& arrays() { return arrays_; }

 private:
  static const std::array<const char*, 6>& names() { return formats::kParameterNames; }

  template <typename T>
  T* make(const std::string& name) {
    py::array_t<T> array(static_cast<py::ssize_t>(rows_));
    arrays_[py::str(name)] = array;
    return array.mutable_data();
  }

  size_t rows_;
  bool loop_, screen_;
  py::dict arrays_;
  int64_t* cell_ = nullptr;
  int16_t *storedMatrix_ = nullptr, *determinantClass_ = nullptr;
  std::array<float*, 6> input_{}, reduced_{}, result_{};
  int8_t* inputCentring_ = nullptr;
  float* reducedVolume_ = nullptr;
  int16_t* level_ = nullptr;
  int8_t *system_ = nullptr, *centring_ = nullptr, *verdict_ = nullptr;
  float* volume_ = nullptr;
  std::array<float*, 9> matrix_{};
  float* fom_ = nullptr;
  int32_t* error_ = nullptr;
  std::array<float*, 6> su_{};
  int32_t *reported_ = nullptr, *warnings_ = nullptr;
  int8_t *lattice_ = nullptr, *metricSu_ = nullptr, *criterion_ = nullptr, *errorLattice_ = nullptr,
         *suLattice_ = nullptr, *flag_ = nullptr, *stabilityFlags_ = nullptr;
  double *fomZ_ = nullptr, *criterionMargin_ = nullptr, *verdictMargin_ = nullptr,
         *reductionMargin_ = nullptr, *sameLattice_ = nullptr, *sameVerdict_ = nullptr,
         *sameSetting_ = nullptr;
  std::array<double*, 6> ideal_{}, inputSetting_{}, inputSettingIdeal_{};
  std::array<double*, 9> inputSettingMatrix_{};
  int8_t* inputSettingCentring_ = nullptr;
};

bool finite(const CellParameters& cell) {
  for (size_t k = 0; k < 6; ++k) {
    if (!std::isfinite(formats::parameter(cell, k))) return false;
  }
  return true;
}

bool finite(const Matrix3& m) {
  for (float value : m.element) {
    if (!std::isfinite(value)) return false;
  }
  return true;
}

// Every number the record of this analysis holds is finite: the reduced cell, the axes, the
// results shown and, in a loop, the stored matrices. A number that is not finite makes the
// whole record an error record, as it does in the batch program's output.
bool allFinite(const Analysis& analysis, formats::Levels levels) {
  for (const CellAnalysis& cell : analysis.cells) {
    if (cell.reduced && (!finite(cell.reducedCell) || !std::isfinite(cell.reducedVolume) ||
                         !finite(cell.reductionMatrix))) {
      return false;
    }
    for (const TwoFoldAxis& axis : cell.axes) {
      for (size_t k = 0; k < 3; ++k) {
        if (!std::isfinite(axis.direct[k]) || !std::isfinite(axis.reciprocal[k])) return false;
      }
      if (!std::isfinite(axis.deviation) || !std::isfinite(axis.length)) return false;
    }
    const size_t shown = formats::shownResults(cell, levels);
    for (size_t n = 0; n < shown; ++n) {
      const ClassificationResult& result = cell.results[n];
      if (!finite(result.cell) || !std::isfinite(result.volume) || !finite(result.transform) ||
          !finite(result.inverse) || !std::isfinite(result.figureOfMerit)) {
        return false;
      }
    }
  }
  return true;
}

// What a chunk of cells gave: its rows (unless written straight into the columns) and the
// messages of its rows that name a value, by row.
struct ChunkOutput {
  std::vector<Row> rows;
  std::vector<std::pair<size_t, std::string>> messages;
  std::vector<std::pair<size_t, std::string>> warnings;  // the screening's, joined by ";"
  std::vector<SettingsRow> settings;                     // with the screening: one a row
};

struct ManyInput {
  const double* cells = nullptr;  // n x 6, row-major
  size_t count = 0;
  std::vector<int8_t> centrings;  // a code a cell, kNone for a letter that is not one
  std::map<size_t, std::string> centringProblems;
  Settings settings;
  formats::Levels levels = formats::Levels::all;
  TransformMatrix userMatrix = TransformMatrix::identity();
  int loopFirst = 16;
  screening::ScreeningSettings screening;  // the analysis as the records make it
  // The screening fields: with `screen`, the s.u.s (n x 6, NaN where none; null: none), the
  // group of each cell as a code into `groups` (null or -1: none), each group resolved once.
  bool screen = false;
  const double* su = nullptr;
  const int32_t* reportedCodes = nullptr;
  std::vector<screening::ReportedGroup> groups;
};

// The s.u.s of cell i as held: stored values, -1 where none (NaN); empty for a value that is
// no s.u., with the message.
std::optional<std::array<float, 6>> uncertaintiesOf(const ManyInput& in, size_t i,
                                                    std::string& problem) {
  std::array<float, 6> su{-1, -1, -1, -1, -1, -1};
  if (in.su == nullptr) return su;
  for (size_t k = 0; k < 6; ++k) {
    const double value = in.su[6 * i + k];
    if (std::isnan(value)) continue;
    if (!(value >= 0 && value <= FLT_MAX)) {
      problem = std::string("su_") + formats::kParameterNames[k] + " = " + std::to_string(value) +
                " is no standard uncertainty (0 or more; NaN where there is none)";
      return std::nullopt;
    }
    su[k] = stored(value);
  }
  return su;
}

// The screening fields of the rows of one cell of the analysis: those of the result shown
// (SIZE_MAX: none) and of the cell.
ScreeningRow screeningRow(const screening::CellScreening& cell, size_t result) {
  ScreeningRow out;
  if (result < cell.results.size()) {
    const screening::ResultScreening& r = cell.results[result];
    out.lattice = codeOf(kLattices, r.lattice);
    out.fomZ = r.fomZ.value_or(NAN);
    out.metricSu = r.metricSu ? static_cast<int8_t>(*r.metricSu) : kNone;
  }
  const screening::Comparison& c = cell.comparison;
  out.criterion = latticeCode(c.criterion);
  out.error = latticeCode(c.error);
  out.su = latticeCode(c.su);
  out.flag = static_cast<int8_t>(c.flag);
  if (const std::optional<screening::Stability>& s = cell.stability) {
    auto finiteOrNan = [](const std::optional<double>& v) {
      return v && std::isfinite(*v) ? *v : NAN;
    };
    out.criterionMargin = finiteOrNan(s->criterionMargin);
    out.verdictMargin = finiteOrNan(s->verdictMargin);
    out.reductionMargin = finiteOrNan(s->reductionMargin);
    int8_t bits = 0;
    for (const std::string& flag : s->flags) {
      const int8_t k = codeOf(kStabilityFlags, flag);
      if (k != kNone) bits = static_cast<int8_t>(bits | (1 << k));
    }
    out.stabilityFlags = bits == 0 ? kNone : bits;
    if (s->samples) {
      out.sameLattice = s->samples->sameLattice;
      out.sameVerdict = s->samples->sameVerdict;
      out.sameSetting = s->samples->sameSetting;
    }
  }
  return out;
}

// The settings fields of a result's row, as the CSV rows have them: the ideal cell in double,
// the input setting's cell and matrix as the records hold them (stored), its ideal cell in
// double; NaN where a number is not finite or the result has no input setting.
void putSettings(SettingsRow& out, const screening::Cell& input, Centring centring,
                 const ClassificationResult& result, double criterion) {
  const screening::ResultSettings forms =
      screening::resultSettings(input, centring, result, criterion);
  const auto finiteOrNan = [](double v) { return std::isfinite(v) ? v : NAN; };
  for (size_t k = 0; k < 6; ++k) out.ideal[k] = finiteOrNan(forms.ideal[k]);
  if (!forms.input) return;
  const screening::InputSetting& setting = *forms.input;
  out.inputSettingCentring = centringCode(setting.centring);
  for (size_t k = 0; k < 6; ++k) {
    out.inputSettingCell[k] = recordNumber(static_cast<float>(setting.cell[k]));
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      out.inputSettingMatrix[static_cast<size_t>(3 * i + j)] =
          recordNumber(static_cast<float>(setting.matrix(i, j)));
    }
  }
  for (size_t k = 0; k < 6; ++k) out.inputSettingIdeal[k] = finiteOrNan(forms.inputIdeal[k]);
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ";") + item;
  return out;
}

// The rows of cell i, handed to emit(row, message, warnings, settings): message for a row that
// names a value, warnings the screening's of the row's stored matrix (both empty where none),
// settings the settings fields of a result's row with the screening (null where none).
template <typename Emit>
void analyseCell(const ManyInput& in, size_t i, const std::array<float, 6>& su, const Emit& emit) {
  Row row;
  row.input = static_cast<int64_t>(i);
  if (in.reportedCodes != nullptr) row.reported = in.reportedCodes[i];
  const double* values = in.cells + 6 * i;
  for (size_t k = 0; k < 6; ++k) {
    if (!(std::fabs(values[k]) <= FLT_MAX)) {
      return emit(row, cellValueProblem(formats::kParameterNames[k], values[k]), {});
    }
  }
  if (in.centrings[i] == kNone) return emit(row, in.centringProblems.at(i), {});
  CellInput input;
  for (size_t k = 0; k < 6; ++k) formats::parameter(input.cell, k) = stored(values[k]);
  input.centring = static_cast<Centring>(in.centrings[i] + 1);
  if (input.centring == Centring::X) input.userMatrix = in.userMatrix;
  Analysis analysis;
  try {
    analysis = screening::analyseRecord(input, in.settings, in.screening);
  } catch (const std::exception& error) {
    return emit(row, std::string("the analysis failed: ") + error.what(), {});
  }
  if (analysis.cells.empty()) {
    row.error = analysis.stop == Stop::none ? -1 : static_cast<int32_t>(analysis.stop);
    return emit(row, {}, {});
  }
  if (!allFinite(analysis, in.levels)) {
    // As in the batch program's records: a stop of the core (a degenerate cell) says why
    // better than the numbers that are not finite.
    row.error = kNonFiniteCode;
    for (const CellAnalysis& cell : analysis.cells) {
      if (cell.stop != Stop::none && row.error == kNonFiniteCode) {
        row.error = static_cast<int32_t>(cell.stop);
      }
    }
    if (analysis.stop != Stop::none) row.error = static_cast<int32_t>(analysis.stop);
    return emit(row, {}, {});
  }
  std::optional<screening::RecordScreening> screened;
  if (in.screen) {
    const screening::ScreeningInput screeningInput = screening::screeningInputOf(input, su);
    std::optional<screening::ReportedGroup> group;
    if (row.reported >= 0) group = in.groups[static_cast<size_t>(row.reported)];
    screened = screening::screenRecord(screeningInput, input, analysis, in.settings, in.screening,
                                       std::move(group));
  }
  const bool loop = in.settings.loop != CellLoop::none;
  for (size_t c = 0; c < analysis.cells.size(); ++c) {
    const CellAnalysis& cell = analysis.cells[c];
    const screening::CellScreening* cellScreening = screened ? &screened->cells[c] : nullptr;
    const std::string warnings = cellScreening ? joined(cellScreening->warnings) : std::string();
    Row out = row;
    if (loop) {
      out.storedMatrix = static_cast<int16_t>(cell.storedMatrix - in.loopFirst + 1);
      out.determinantClass = static_cast<int16_t>(cell.determinantClass);
    }
    out.reduced = cell.reduced;
    out.reducedCell = cell.reducedCell;
    out.reducedVolume = cell.reducedVolume;
    const size_t shown = formats::shownResults(cell, in.levels);
    const int32_t stop = cell.stop == Stop::none ? -1 : static_cast<int32_t>(cell.stop);
    if (shown == 0) {
      out.error = stop;
      if (cellScreening) out.screening = screeningRow(*cellScreening, SIZE_MAX);
      emit(out, {}, warnings);
    }
    for (size_t n = 0; n < shown; ++n) {
      const ClassificationResult& result = cell.results[n];
      out.level = static_cast<int16_t>(n + 1);
      out.system = static_cast<int8_t>(result.system);
      out.centring = centringCode(result.centring);
      out.verdict = result.verdict == Verdict::metric ? 0 : 1;
      out.cell = result.cell;
      out.volume = result.volume;
      out.matrix = result.transform;
      out.fom = result.figureOfMerit;
      // The stop belongs to the last row of the stored matrix.
      out.error = n + 1 == shown ? stop : -1;
      if (cellScreening == nullptr) {
        emit(out, {}, warnings);
        continue;
      }
      out.screening = screeningRow(*cellScreening, n);
      SettingsRow settings;
      putSettings(settings, cellScreening->input, input.centring, result,
                  static_cast<double>(in.settings.axisCriterion));
      emit(out, {}, warnings, &settings);
    }
  }
}

// The code of a centring given as one character (a code point), or kNone.
int8_t centringOfCodePoint(uint32_t c) {
  if (c >= 128) return kNone;
  const char letter = static_cast<char>(c);
  const std::optional<Centring> centring = centringOfLetter(std::string_view(&letter, 1));
  return centring ? centringCode(*centring) : kNone;
}

std::string centringProblem(const std::string& repr) {
  return "centring " + repr + " is not one of the letters P, A, B, C, I, F, R, X";
}

// The centring of every cell: one letter for all, or an array of n (str, bytes or objects).
void readCentrings(ManyInput& in, const py::object& centrings) {
  in.centrings.assign(in.count, kNone);
  if (PyUnicode_Check(centrings.ptr())) {
    std::fill(in.centrings.begin(), in.centrings.end(), centringCode(centringOf(centrings)));
    return;
  }
  if (!py::isinstance<py::array>(centrings)) {
    throw ArgumentError("centrings: one letter or a sequence of one a cell expected, got " +
                        py::repr(centrings).cast<std::string>());
  }
  const py::array array = py::reinterpret_borrow<py::array>(centrings);
  if (array.ndim() != 1 || static_cast<size_t>(array.shape(0)) != in.count) {
    throw ArgumentError("centrings: one letter a cell expected (" + std::to_string(in.count) +
                        "), got " + std::to_string(array.size()));
  }
  const char kind = array.dtype().kind();
  const size_t itemSize = static_cast<size_t>(array.itemsize());
  const auto* bytes = static_cast<const char*>(array.data());
  const py::ssize_t stride = array.strides(0);
  for (size_t i = 0; i < in.count; ++i) {
    const char* item = bytes + static_cast<py::ssize_t>(i) * stride;
    int8_t code = kNone;
    if (kind == 'U') {
      // UCS-4 code points, padded with zeros: one letter and the padding.
      uint32_t first = 0;
      bool rest = false;
      for (size_t k = 0; k < itemSize / 4; ++k) {
        uint32_t c;
        std::memcpy(&c, item + 4 * k, 4);
        if (k == 0)
          first = c;
        else if (c != 0)
          rest = true;
      }
      if (!rest) code = centringOfCodePoint(first);
    } else if (kind == 'S') {
      bool rest = false;
      for (size_t k = 1; k < itemSize; ++k) rest = rest || item[k] != 0;
      if (!rest && itemSize > 0) code = centringOfCodePoint(static_cast<unsigned char>(item[0]));
    } else if (kind == 'O') {
      PyObject* object;
      std::memcpy(&object, item, sizeof object);
      const py::handle handle(object);
      if (PyUnicode_Check(object)) {
        try {
          code = centringCode(centringOf(handle));
        } catch (const ArgumentError&) {
        }
      }
      if (code == kNone)
        in.centringProblems[i] = centringProblem(py::repr(handle).cast<std::string>());
      in.centrings[i] = code;
      continue;
    } else {
      throw ArgumentError("centrings: letters expected, got an array of " +
                          py::str(array.dtype()).cast<std::string>());
    }
    if (code == kNone) {
      in.centringProblems[i] = centringProblem(py::repr(array[py::int_(i)]).cast<std::string>());
    }
    in.centrings[i] = code;
  }
}

py::dict analyseMany(const py::object& cells, const py::object& centrings,
                     const py::object& threads, const py::object& criterion,
                     const py::object& error, const py::object& levels, const py::object& super,
                     const py::object& sub, const py::object& matrix, const py::object& screening,
                     bool screen, const py::object& uncertainties, const py::object& reportedCodes,
                     const std::vector<std::string>& reportedSymbols) {
  const auto array = py::array_t<double, py::array::c_style>::ensure(cells);
  if (!array || array.ndim() != 2 || array.shape(1) != 6) {
    PyErr_Clear();
    throw ArgumentError("cells: an (n, 6) array of numbers expected");
  }
  ManyInput in;
  in.cells = array.data();
  in.count = static_cast<size_t>(array.shape(0));
  const AnalysisOptions options =
      optionsOf(criterion, error, levels, super, sub, matrix, screening);
  const int threadCount = threadsOf(threads);
  readCentrings(in, centrings);
  in.settings = options.settings;
  in.levels = options.levels;
  in.userMatrix = options.userMatrix;
  in.screening = options.screening;
  in.loopFirst = storedMatrixRange(in.settings.loop, in.settings.determinantLimit).first;
  in.screen = screen;
  py::array_t<double, py::array::c_style> suArray;
  py::array_t<int32_t, py::array::c_style> codeArray;
  if (screen && !uncertainties.is_none()) {
    suArray = py::array_t<double, py::array::c_style>::ensure(uncertainties);
    if (!suArray || suArray.ndim() != 2 || suArray.shape(1) != 6 ||
        static_cast<size_t>(suArray.shape(0)) != in.count) {
      PyErr_Clear();
      throw ArgumentError("su: an (n, 6) array of numbers expected, one row a cell (" +
                          std::to_string(in.count) + ")");
    }
    in.su = suArray.data();
  }
  if (screen && !reportedCodes.is_none()) {
    codeArray = py::array_t<int32_t, py::array::c_style>::ensure(reportedCodes);
    if (!codeArray || codeArray.ndim() != 1 ||
        static_cast<size_t>(codeArray.shape(0)) != in.count) {
      PyErr_Clear();
      throw ArgumentError("reported: one symbol a cell expected (" + std::to_string(in.count) +
                          ")");
    }
    for (py::ssize_t k = 0; k < codeArray.shape(0); ++k) {
      if (codeArray.data()[k] >= static_cast<int32_t>(reportedSymbols.size())) {
        throw ArgumentError("reported: a code past the symbols");
      }
    }
    in.reportedCodes = codeArray.data();
  }
  // Each group resolved once, before the threads.
  for (const std::string& symbol : reportedSymbols) {
    in.groups.push_back(
        screening::resolveReportedGroup({symbol, std::string(kReportedSource), {}, 0}));
  }
  const bool loop = in.settings.loop != CellLoop::none;
  const size_t chunks = (in.count + kChunk - 1) / kChunk;
  std::vector<ChunkOutput> outputs(chunks);
  std::unique_ptr<Columns> columns;
  const auto inputOf = [&](size_t cell) { return in.cells + 6 * cell; };

  if (in.levels == formats::Levels::first && !loop) {
    // One row a cell: straight into the columns.
    columns = std::make_unique<Columns>(in.count, false, in.screen);
    columns->allocate();
    forEachChunk(in.count, kChunk, threadCount, [&](size_t chunk, size_t begin, size_t end) {
      ChunkOutput& output = outputs[chunk];
      for (size_t i = begin; i < end; ++i) {
        std::string problem;
        const std::optional<std::array<float, 6>> su = uncertaintiesOf(in, i, problem);
        const auto emit = [&](const Row& row, const std::string& message,
                              const std::string& warnings, const SettingsRow* settings = nullptr) {
          int32_t code = row.error;
          if (!message.empty()) {
            code = kFirstMessageCode;  // numbered below
            output.messages.emplace_back(i, message);
          }
          if (!warnings.empty()) output.warnings.emplace_back(i, warnings);
          columns->put(i, row, inputOf(i), su ? su->data() : kNoSu.data(), in.centrings[i], code,
                       settings);
        };
        if (!su) {
          Row row;
          row.input = static_cast<int64_t>(i);
          if (in.reportedCodes != nullptr) row.reported = in.reportedCodes[i];
          emit(row, problem, {});
          continue;
        }
        analyseCell(in, i, *su, emit);
      }
    });
  } else {
    forEachChunk(in.count, kChunk, threadCount, [&](size_t chunk, size_t begin, size_t end) {
      ChunkOutput& output = outputs[chunk];
      for (size_t i = begin; i < end; ++i) {
        const auto emit = [&](const Row& row, const std::string& message,
                              const std::string& warnings, const SettingsRow* settings = nullptr) {
          if (in.screen) output.settings.push_back(settings ? *settings : SettingsRow{});
          if (!message.empty()) output.messages.emplace_back(output.rows.size(), message);
          if (!warnings.empty()) output.warnings.emplace_back(output.rows.size(), warnings);
          output.rows.push_back(row);
        };
        std::string problem;
        const std::optional<std::array<float, 6>> su = uncertaintiesOf(in, i, problem);
        if (!su) {
          Row row;
          row.input = static_cast<int64_t>(i);
          if (in.reportedCodes != nullptr) row.reported = in.reportedCodes[i];
          emit(row, problem, {});
          continue;
        }
        analyseCell(in, i, *su, emit);
      }
    });
    std::vector<size_t> offsets(chunks + 1, 0);
    for (size_t k = 0; k < chunks; ++k) offsets[k + 1] = offsets[k] + outputs[k].rows.size();
    columns = std::make_unique<Columns>(offsets[chunks], loop, in.screen);
    columns->allocate();
    for (size_t k = 0; k < chunks; ++k) {
      for (auto& [row, message] : outputs[k].messages) row += offsets[k];
      for (auto& [row, warnings] : outputs[k].warnings) row += offsets[k];
    }
    forEachChunk(chunks, 1, threadCount, [&](size_t chunk, size_t, size_t) {
      const std::vector<Row>& rows = outputs[chunk].rows;
      for (size_t r = 0; r < rows.size(); ++r) {
        const size_t cell = static_cast<size_t>(rows[r].input);
        std::string problem;
        const std::optional<std::array<float, 6>> su = uncertaintiesOf(in, cell, problem);
        columns->put(offsets[chunk] + r, rows[r], inputOf(cell), su ? su->data() : kNoSu.data(),
                     in.centrings[cell], rows[r].error,
                     in.screen ? &outputs[chunk].settings[r] : nullptr);
      }
    });
  }

  // The messages that name a value get codes of their own after the fixed ones.
  std::vector<std::string> errors = fixedErrors();
  std::map<std::string, int32_t> codes;
  auto errorColumn = columns->arrays()["error"].cast<py::array_t<int32_t>>();
  int32_t* const error_codes = errorColumn.mutable_data();
  for (const ChunkOutput& output : outputs) {
    for (const auto& [row, message] : output.messages) {
      auto [found, added] = codes.try_emplace(message, static_cast<int32_t>(errors.size()));
      if (added) errors.push_back(message);
      error_codes[row] = found->second;
    }
  }
  // Code 0 is "no stop": no error.
  errors[0] = std::string();
  // The warnings' texts get codes in the order they come.
  std::vector<std::string> warningTexts;
  if (in.screen) {
    std::map<std::string, int32_t> warningCodes;
    auto warningColumn = columns->arrays()["warnings"].cast<py::array_t<int32_t>>();
    int32_t* const warning_codes = warningColumn.mutable_data();
    for (const ChunkOutput& output : outputs) {
      for (const auto& [row, text] : output.warnings) {
        auto [found, added] =
            warningCodes.try_emplace(text, static_cast<int32_t>(warningTexts.size()));
        if (added) warningTexts.push_back(text);
        warning_codes[row] = found->second;
      }
    }
  }

  py::dict result;
  result["columns"] = columns->arrays();
  py::dict categories;
  py::list centringList;
  for (const char* letter : kCentrings) centringList.append(letter);
  categories["input_centring"] = centringList;
  categories["centring"] = centringList;
  py::list systems;
  for (int k = 0; k <= static_cast<int>(CrystalSystem::cubic); ++k) {
    systems.append(std::string(systemName(static_cast<CrystalSystem>(k))));
  }
  categories["system"] = systems;
  py::list letters;
  for (int k = 0; k <= static_cast<int>(CrystalSystem::cubic); ++k) {
    letters.append(std::string(systemLetter(static_cast<CrystalSystem>(k))));
  }
  categories["code"] = letters;  // by system: the letter of each, "h" twice
  py::list verdicts;
  verdicts.append("metric");
  verdicts.append("pseudo");
  categories["verdict"] = verdicts;
  py::list errorList;
  for (const std::string& text : errors) errorList.append(text);
  categories["error"] = errorList;
  if (in.screen) {
    py::list lattices, flags, stability, warnings, systems7;
    for (const char* lattice : kLattices) lattices.append(lattice);
    for (int k = 0; k <= static_cast<int>(screening::Flag::unknown); ++k) {
      flags.append(screening::flagName(static_cast<screening::Flag>(k)));
    }
    // Stability flags by their bits: 1 bravais, 2 verdict, 4 setting; code 0 is no flag.
    for (int bits = 0; bits < 8; ++bits) {
      std::vector<std::string> names;
      for (size_t k = 0; k < 3; ++k) {
        if (bits & (1 << k)) names.emplace_back(kStabilityFlags[k]);
      }
      stability.append(joined(names));
    }
    for (const std::string& text : warningTexts) warnings.append(text);
    for (const char* system : kReportedSystems) systems7.append(system);
    for (const char* name : {"lattice", "comparison_criterion", "comparison_error", "comparison_su",
                             "reported_lattice"}) {
      categories[name] = lattices;
    }
    categories["flag"] = flags;
    categories["input_setting_centring"] = centringList;
    categories["stability_flags"] = stability;
    categories["warnings"] = warnings;
    categories["reported_system"] = systems7;
    // The groups, by the symbols' codes: what the tables give for each.
    py::list numbers, groupSystems, groupLattices;
    for (const screening::ReportedGroup& group : in.groups) {
      numbers.append(group.known ? group.number : 0);
      groupSystems.append(codeOf(kReportedSystems, group.system));
      groupLattices.append(codeOf(kLattices, group.lattice));
    }
    py::dict groups;
    groups["number"] = numbers;
    groups["system"] = groupSystems;
    groups["lattice"] = groupLattices;
    groups["source"] = kReportedSource;
    result["groups"] = groups;
  }
  result["categories"] = categories;
  result["loop"] = loop;
  return result;
}

// The core's own time for the cells, on this thread: analyse() `repeat` times over every cell
// with the settings analyse_many would use, nothing else; in seconds. For the benchmarks.
double coreSeconds(const py::object& cells, const py::object& centring, int repeat,
                   const py::object& criterion, const py::object& error, const py::object& levels,
                   const py::object& super, const py::object& sub) {
  const auto array = py::array_t<double, py::array::c_style>::ensure(cells);
  if (!array || array.ndim() != 2 || array.shape(1) != 6) {
    PyErr_Clear();
    throw ArgumentError("cells: an (n, 6) array of numbers expected");
  }
  const AnalysisOptions options = optionsOf(criterion, error, levels, super, sub, py::none());
  const Centring letter = centringOf(centring);
  const size_t count = static_cast<size_t>(array.shape(0));
  std::vector<CellInput> inputs(count);
  for (size_t i = 0; i < count; ++i) {
    for (size_t k = 0; k < 6; ++k) {
      formats::parameter(inputs[i].cell, k) =
          stored(array.at(static_cast<py::ssize_t>(i), static_cast<py::ssize_t>(k)));
    }
    inputs[i].centring = letter;
  }
  py::gil_scoped_release release;
  size_t results = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < repeat; ++r) {
    for (const CellInput& input : inputs) {
      try {
        results += analyse(input, options.settings).cells.size();
      } catch (const std::exception&) {
      }
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  // The count keeps the calls from being optimised away.
  return results == SIZE_MAX ? 0 : elapsed.count();
}

}  // namespace

void defineAnalyseMany(py::module_& module) {
  module.def("_core_seconds", &coreSeconds, py::arg("cells"), py::arg("centring"),
             py::arg("repeat"), py::arg("criterion"), py::arg("error"), py::arg("levels"),
             py::arg("super"), py::arg("sub"));
  module.def("analyse_many", &analyseMany, py::arg("cells"), py::arg("centrings"),
             py::arg("threads"), py::arg("criterion"), py::arg("error"), py::arg("levels"),
             py::arg("super"), py::arg("sub"), py::arg("matrix"), py::arg("screening"),
             py::arg("screen"), py::arg("su"), py::arg("reported_codes"),
             py::arg("reported_symbols"));
}

}  // namespace durnix::python

// Writes every field of analyse() for a fixed set of cells, each real as its bit pattern, so
// that two builds of the core (before and after a change, native and WebAssembly) can be
// compared byte for byte. Standard library and the core only.
//
//   durnix-analysis-dump CELLS    the dump of the cells in CELLS and of the 52 test sets
//
// CELLS holds one cell a line: seven words, six reals as the hexadecimal bit patterns of
// their single-precision values and a centring letter; '#' lines are comments.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "tables/test_data.h"

namespace {

using namespace durnix;

class Dump {
 public:
  explicit Dump(std::FILE* out) : out_(out) {}

  // Every NaN is written alike: its sign and payload depend on how the compiler evaluated
  // the operation that made it (a folded constant or the processor's default NaN), not on
  // the analysis.
  void real(float value) {
    if (std::isnan(value)) {
      std::fprintf(out_, " nan");
    } else {
      std::fprintf(out_, " %08x", std::bit_cast<uint32_t>(value));
    }
  }
  void integer(long value) { std::fprintf(out_, " %ld", value); }
  void tag(const char* name) { std::fprintf(out_, "\n%s", name); }
  void cell(const CellParameters& c) {
    for (float v : {c.a, c.b, c.c, c.alpha, c.beta, c.gamma}) real(v);
  }
  void matrix(const Matrix3& m) {
    for (float v : m.element) real(v);
  }
  void axis(const TwoFoldAxis& axis) {
    for (float v : axis.direct) real(v);
    for (float v : axis.unitVector) real(v);
    for (float v : {axis.deviation, axis.length, axis.indexProduct}) real(v);
    for (float v : axis.reciprocal) real(v);
    real(axis.partners);
    for (float v : axis.angles) real(v);
  }
  void axes(const char* name, const std::vector<TwoFoldAxis>& list) {
    tag(name);
    integer(static_cast<long>(list.size()));
    for (const TwoFoldAxis& a : list) {
      tag(" axis");
      axis(a);
    }
  }
  void result(const ClassificationResult& r) {
    tag(" result");
    integer(static_cast<int>(r.system));
    integer(static_cast<int>(r.centring));
    cell(r.cell);
    real(r.volume);
    matrix(r.transform);
    matrix(r.inverse);
    real(r.figureOfMerit);
    integer(static_cast<int>(r.verdict));
    axes(" used", r.axes);
    tag(" axisMatrix");
    matrix(r.axisMatrix);
    matrix(r.axisUnitVectors);
  }
  void carry(const CarryOver& c) {
    tag(" carry");
    for (size_t n = 1; n < c.rows.size(); ++n)
      for (int16_t index : c.rows[n]) integer(index);
    matrix(c.axisMatrix);
    matrix(c.axisUnitVectors);
  }
  void cellAnalysis(const CellAnalysis& a) {
    tag(" stored");
    integer(a.storedMatrix);
    integer(a.determinantClass);
    tag(" input");
    cell(a.inputCell);
    real(a.inputVolume);
    tag(" reduced");
    integer(a.reduced);
    cell(a.reducedCell);
    real(a.reducedVolume);
    matrix(a.reductionMatrix);
    integer(a.reductionSteps);
    for (const ReductionStep& s : a.steps) {
      tag(" step");
      integer(s.step);
      for (float p : s.parameters) real(p);
      matrix(s.transform);
    }
    tag(" rows");
    for (size_t n = 1; n < a.rowLength.size(); ++n) real(a.rowLength[n]);
    tag(" found");
    integer(a.axesFound);
    axes(" axes", a.axes);
    for (const ClassificationResult& r : a.results) result(r);
    for (const ClassificationPass& p : a.passes) {
      tag(" pass");
      integer(p.result);
      integer(p.guard);
      axes(" passAxes", p.axes);
    }
    tag(" stop");
    integer(static_cast<int>(a.stop));
    carry(a.carry);
  }
  void analysis(const char* label, const CellInput& input, const Settings& settings) {
    tag("cell ");
    std::fprintf(out_, "%s", label);
    cell(input.cell);
    integer(static_cast<int>(input.centring));
    matrix(input.userMatrix);
    real(settings.axisCriterion);
    real(settings.experimentalError);
    integer(static_cast<int>(settings.loop));
    integer(settings.determinantLimit);
    integer(settings.sortRowsByLength);
    integer(settings.recordSteps);
    integer(settings.firstResultOnly);
    const Analysis result = analyse(input, settings);
    for (const CellAnalysis& a : result.cells) cellAnalysis(a);
    tag(" analysisStop");
    integer(static_cast<int>(result.stop));
  }

 private:
  std::FILE* out_;
};

float realOfBits(const std::string& word) {
  return std::bit_cast<float>(static_cast<uint32_t>(std::stoul(word, nullptr, 16)));
}

std::vector<CellInput> readCells(const char* path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error(std::string("cannot read ") + path);
  std::vector<CellInput> cells;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string w[7];
    for (std::string& word : w) words >> word;
    CellInput input;
    input.cell = {realOfBits(w[0]), realOfBits(w[1]), realOfBits(w[2]),
                  realOfBits(w[3]), realOfBits(w[4]), realOfBits(w[5])};
    input.centring = centringOfLetter(w[6]).value_or(Centring::P);
    cells.push_back(input);
  }
  return cells;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: durnix-analysis-dump CELLS\n");
    return 2;
  }
  try {
    const std::vector<CellInput> cells = readCells(argv[1]);
    Dump dump(stdout);
    // The built-in test sets with the test runs' criteria: alone with every step recorded,
    // through every super-cell and every sub-cell matrix, and with the listing's row order.
    Settings tests;
    tests.axisCriterion = 2.0f;
    tests.experimentalError = 0.05f;
    for (int n = 1; n <= kTestCount; ++n) {
      const TestDataSet& record = testRecord(n);
      const CellInput input{cellFromText(record.cell), static_cast<Centring>(record.latticeIndex)};
      const std::string label = "test" + std::to_string(n);
      Settings steps = tests;
      steps.recordSteps = true;
      dump.analysis(label.c_str(), input, steps);
      for (CellLoop loop : {CellLoop::super, CellLoop::sub}) {
        Settings looped = tests;
        looped.loop = loop;
        looped.determinantLimit = 4;
        dump.analysis(label.c_str(), input, looped);
      }
      Settings sorted = tests;
      sorted.sortRowsByLength = true;
      dump.analysis(label.c_str(), input, sorted);
      dump.analysis(label.c_str(), input, Settings{});
    }
    // The cells of the file: with the default criteria, with a wide criterion and with the
    // first result only.
    Settings wide;
    wide.axisCriterion = 3.0f;
    Settings first;
    first.firstResultOnly = true;
    int n = 0;
    for (const CellInput& input : cells) {
      const std::string label = "cell" + std::to_string(++n);
      dump.analysis(label.c_str(), input, Settings{});
      dump.analysis(label.c_str(), input, wide);
      dump.analysis(label.c_str(), input, first);
    }
    std::fputc('\n', stdout);
    if (std::fflush(stdout) != 0) return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "durnix-analysis-dump: %s\n", e.what());
    return 1;
  }
  return 0;
}

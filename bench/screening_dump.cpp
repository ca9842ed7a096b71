// Every field of the screening, to the last bit of each double, for fixed-seed random cells
// of the 14 Bravais lattices with s.u.s of several kinds (none, all, angles only, small) and
// several reported groups, at three sets of settings, and cells further from their lattices
// (angles moved by up to 1.5 degrees), whose axes lie on both sides of the criterion. Two builds'
// dumps, compared by bench/screening_compare.py, show whether a change to the screening moved any
// value.
//
//   durnix_screening_dump [CELLS] > dump.txt
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "random_cells.h"
#include "screening/screening.h"

namespace durnix {
namespace {

std::string number(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string number(const std::optional<double>& value) {
  return value ? number(*value) : std::string("null");
}

std::string text(const std::optional<std::string>& value) { return value ? *value : "null"; }

void dumpAxis(std::string& out, const screening::AxisScreening& axis) {
  out += " axis " + number(axis.delta) + " " + number(axis.sigma) + " " + number(axis.z);
}

void dumpCell(std::string& out, const screening::CellScreening& cell) {
  for (const screening::AxisScreening& axis : cell.axes) dumpAxis(out, axis);
  for (const screening::ResultScreening& result : cell.results) {
    out += " result " + result.lattice + " " + number(result.fomZ) + " " +
           (result.metricSu ? (*result.metricSu ? "true" : "false") : "null");
    for (const screening::AxisScreening& axis : result.axes) dumpAxis(out, axis);
  }
  const screening::Comparison& c = cell.comparison;
  out += " comparison " + text(c.reported) + " " + text(c.criterion) + " " + text(c.error) + " " +
         text(c.su) + " " + screening::flagName(c.flag);
  if (cell.stability) {
    const screening::Stability& s = *cell.stability;
    out += " stability " + number(s.criterionMargin) + " " + number(s.verdictMargin) + " " +
           number(s.reductionMargin);
    for (const std::string& flag : s.flags) out += " " + flag;
    if (s.samples) {
      out += " samples " + std::to_string(s.samples->n) + " " + number(s.samples->sameLattice) +
             " " + number(s.samples->sameVerdict) + " " + number(s.samples->sameSetting);
    }
  }
  for (const std::string& warning : cell.warnings) out += " warning " + warning;
}

}  // namespace
}  // namespace durnix

int main(int argc, char** argv) {
  using namespace durnix;
  const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 3000;
  const char* groups[] = {"P 1 21/c 1", "C 1 2/c 1", "P b c a", "I 4/m m m", "F m -3 m",
                          "R -3 m:H",   "P 6/m m m", "P -1",    "I 1 2/b 1", nullptr};
  const std::vector<CellInput> near = bench::randomBravaisCells(count, 20261221, 0.05);
  // Angles moved by up to 1.5 degrees: axes inside the criterion and just outside it.
  const std::vector<CellInput> spread = bench::randomBravaisCells(count, 20261222, 1.5);
  for (int pass = 0; pass < 4; ++pass) {
    const std::vector<CellInput>& cells = pass == 3 ? spread : near;
    Settings settings;
    screening::ScreeningSettings screening;
    if (pass == 2) {
      // The first result only: the comparison's descents go past it.
      settings.firstResultOnly = true;
      settings.axisCriterion = 2;
    }
    if (pass == 1) {
      settings.axisCriterion = 3;
      settings.experimentalError = 0.05f;
      screening.suK = 2;
      screening.suFloor = 0.005;
    }
    for (size_t n = 0; n < cells.size(); ++n) {
      const CellInput& input = cells[n];
      std::array<float, 6> su{-1, -1, -1, -1, -1, -1};
      switch (n % 4) {
        case 1:
          su = {0.0003f * input.cell.a,
                0.0003f * input.cell.b,
                0.0003f * input.cell.c,
                0.02f,
                0.03f,
                0.01f};
          break;
        case 2:
          su = {-1, -1, -1, 0.05f, 0.05f, 0.05f};
          break;
        case 3:
          su = {0.0001f, 0.0002f, 0.0001f, 0.001f, 0.002f, 0.001f};
          break;
        default:
          break;
      }
      screening.assumedSu.reset();
      if (pass == 1 && n % 8 == 0) screening.assumedSu = {{0.001, 0.001, 0.001, 0.01, 0.01, 0.01}};
      screening.stabilitySamples = n % 50 == 1 ? 4 : 0;
      screening::ScreeningInput in = screening::screeningInputOf(input, su);
      if (const char* group = groups[n % std::size(groups)]) {
        in.stated = screening::StatedGroup{group, "_space_group_name_H-M_alt", {}, 0};
      }
      std::string out = "pass " + std::to_string(pass) + " cell " + std::to_string(n);
      try {
        const Analysis analysis = screening::analyseRecord(input, settings, screening);
        const screening::RecordScreening screened =
            screening::screenRecord(in, input, analysis, settings, screening);
        if (screened.reported) {
          out += " reported " + screened.reported->lattice + " " +
                 std::to_string(screened.reported->number);
        }
        for (const screening::CellScreening& cell : screened.cells) {
          out += " |";
          dumpCell(out, cell);
        }
      } catch (const std::exception& error) {
        out += std::string(" failed ") + error.what();
      }
      std::puts(out.c_str());
    }
  }
  return 0;
}

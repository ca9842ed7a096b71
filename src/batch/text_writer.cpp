// Text for people: for each cell the rows of the console's result screen, made by the same
// row functions as the console's, so that every digit equals the console's.
#include <optional>
#include <string>

#include "batch/writers.h"
#include "formats/json_record.h"
#include "formats/output_text.h"
#include "formats/result_rows.h"
#include "pictures/number_format.h"
#include "screening/setting.h"

namespace durnix::batch {
namespace {

// Ends a line: the console's screen rows carry no trailing blanks.
void endLine(TextBuffer& out) {
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out += '\n';
}

// One of the console's rows, its characters without the colours. The console's pictures
// show no infinity or NaN: such a value makes the record an error record.
void appendRow(TextBuffer& out, const ResultRow& row) {
  out.append(row.text());
  endLine(out);
}

template <typename MakeRow>
void appendRow(TextBuffer& out, MakeRow makeRow) {
  try {
    appendRow(out, makeRow());
  } catch (const PictureOverflow&) {
    throw NonFiniteNumber();
  }
}

// The uncertainties under the input cell, blank where a value has none.
void appendUncertaintyLine(TextBuffer& out, const CellRecord& record) {
  out.append("Input   s.u.    ");
  for (size_t k = 0; k < 6; ++k) {
    const char* form = k < 3 ? " ###.###" : " ###.##";
    if (record.su[k] < 0) {
      out.append(std::string_view(form).size(), ' ');
    } else {
      out.append(formatPicture(form, checkedFinite(record.su[k])));
    }
  }
  endLine(out);
}

class TextWriter final : public RecordWriter {
 public:
  using RecordWriter::RecordWriter;

 private:
  void writeRecord(const CellRecord& record, const Analysis* analysis, std::string_view error,
                   TextBuffer& out) const override {
    out.append("=== ");
    appendValidUtf8(out, record.name(), Controls::replace);
    if (!record.id.empty()) {
      out.append(" (");
      appendValidUtf8(out, record.place, Controls::replace);
      out += ')';
    }
    endLine(out);
    if (record.kind == RecordKind::skipped) {
      appendNote(out, "skipped: ", record.message);
    } else if (analysis == nullptr) {
      appendNote(out, "error: ", error);
    } else {
      const std::optional<screening::RecordScreening> screened =
          settings_.screen ? std::optional(screenedRecord(record, *analysis, settings_))
                           : std::nullopt;
      for (size_t k = 0; k < analysis->cells.size(); ++k) {
        appendStoredMatrix(out, record, analysis->cells[k]);
        // Only where the screening has something to say: a group the record states, or
        // uncertainties to judge the axes by.
        if (screened && (screened->reported || screened->cells[k].comparison.su)) {
          appendScreening(out, *screened, screened->cells[k]);
        }
      }
    }
    out += '\n';
  }

  // One line of the screening: the reported group and its lattice, the metric lattice within
  // the criterion, the experimental error and the s.u.s, and the flag of the comparison.
  static void appendScreening(TextBuffer& out, const screening::RecordScreening& record,
                              const screening::CellScreening& cell) {
    const auto lattice = [&](const std::optional<std::string>& text) {
      out.append(text ? std::string_view(*text) : std::string_view("-"));
    };
    out.append("    screening: reported ");
    if (record.reported) {
      appendValidUtf8(out, record.reported->symbol, Controls::replace);
      out.append(" (");
      out.append(record.reported->known ? std::string_view(record.reported->lattice) : "unknown");
      out += ')';
    } else {
      out.append("none");
    }
    out.append(", metric ");
    lattice(cell.comparison.criterion);
    out.append(" within the criterion, ");
    lattice(cell.comparison.error);
    out.append(" within the error, ");
    lattice(cell.comparison.su);
    out.append(" within the s.u.s: ");
    out.append(screening::flagName(cell.comparison.flag));
    endLine(out);
  }

  // Where the input already is a conventional cell of the result's lattice in other axes than
  // the result's: its symbol in the input's axes and those axes ("in the input setting: mI,
  // new axes (a, b, c)").
  void appendInputSetting(TextBuffer& out, const CellRecord& record,
                          const ClassificationResult& result) const {
    const std::optional<screening::InputSetting> setting = screening::inputSetting(
        screening::screeningInputOf(record.input, record.su).cell, record.input.centring, result,
        static_cast<double>(settings_.analysis.axisCriterion));
    if (!setting || screening::toCore(setting->matrix) == result.transform) return;
    out.append("    in the input setting: ");
    out.append(systemLetter(result.system));
    out.append(centringLetter(setting->centring));
    out.append(", new axes (");
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (setting->matrix(i, j) == 0) continue;
        out.append(i > 0 ? ", " : "");
        out.append(setting->matrix(i, j) < 0 ? "-" : "");
        out += "abc"[j];
      }
    }
    out += ')';
    endLine(out);
  }

  static void appendNote(TextBuffer& out, std::string_view kind, std::string_view message) {
    out.append("    ");
    out.append(kind);
    appendValidUtf8(out, message, Controls::replace);
    endLine(out);
  }

  void appendStoredMatrix(TextBuffer& out, const CellRecord& record,
                          const CellAnalysis& cell) const {
    if (record.input.centring == Centring::X) {
      appendRow(out,
                [&] { return userMatrixRow(record.input.userMatrix, UserMatrixLabel::screen); });
    }
    appendRow(out, cellHeadingRow());
    appendRow(out, [&] {
      return cellRow("Input   Cell   ", centringLetter(record.input.centring), cell.inputCell,
                     cell.inputVolume);
    });
    if (record.hasSu()) appendUncertaintyLine(out, record);
    if (cell.reduced) {
      appendRow(out, [&] {
        return cellRow("Reduced Cell   ", "P", cell.reducedCell, cell.reducedVolume);
      });
    }
    if (inLoop()) {
      appendRow(out, [&] {
        return storedMatrixRow(settings_.loop, loopPosition(cell), cell.storedMatrix,
                               cell.determinantClass);
      });
    }
    if (cell.reduced && cell.axes.empty()) appendRow(out, noAxesRow());
    for (size_t n = 0; n < shownResults(cell); ++n) {
      const ClassificationResult& result = cell.results[n];
      appendRow(out, [&] { return conventionalCellRow("Convent Cell  ", result); });
      appendRow(out, transformationHeadingRow());
      for (int r = 1; r <= 3; ++r) appendRow(out, [&] { return transformationRow(result, r); });
      if (settings_.screen) appendInputSetting(out, record, result);
    }
    if (cell.stop != Stop::none) appendNote(out, "error: ", stopReason(cell.stop));
  }
};

}  // namespace

std::unique_ptr<RecordWriter> makeTextWriter(const OutputSettings& settings) {
  return std::make_unique<TextWriter>(settings);
}

}  // namespace durnix::batch

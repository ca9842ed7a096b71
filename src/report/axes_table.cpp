// The table of the two-fold axes in use, on the screen and in the listing.
#include "report/axes_table.h"

#include "report/report_line.h"

namespace durnix {
namespace {

constexpr const char* kTitle = "======  Based on 2-Fold Axes of Reduced Lattice  ======";
constexpr const char* kColumnGroups = "          AXES       ROWS         PRODUCTS";
constexpr const char* kColumns = "Nr    D    N   Direct Reciprocal Dot Delta ";

// Numbers the angle columns from 1, as the rows are numbered: three axes add 1, 2 and 3, each in a
// field of four characters. With no axes only the fixed headings remain.
ResultRow columnHeading(size_t axisCount) {
  ResultRow row;
  row.text(9, kColumns);
  for (size_t j = 1; j <= axisCount; ++j) row.number(9, "####", static_cast<double>(j));
  return row;
}

// axisRow takes the count as an int, while a span gives a size_t.
int countOf(std::span<const TwoFoldAxis> axes) { return static_cast<int>(axes.size()); }

}  // namespace

// axesFound is printed as given and does not set the number of rows, which comes from axes; the
// two need not agree.
void printAxesTable(std::span<const TwoFoldAxis> axes, float criterion, int axesFound,
                    Console& console) {
  ResultRow title;
  title.text(15, kTitle)
      .text(15, "  (CRIT=")
      .number(15, " ##.#", criterion)
      .text(15, "; Nr=")
      .number(15, "##", axesFound)
      .text(15, ")");
  show(console, title);
  console.lineBreak();
  show(console, ResultRow().text(9, kColumnGroups).text(9, "        ANGLE WITH THE OTHER AXES"));
  console.lineBreak();
  show(console, columnHeading(axes.size()));
  console.lineBreak();
  // With no axes the table ends after its headings.
  for (size_t i = 0; i < axes.size(); ++i) {
    show(console, axisRow(static_cast<int>(i + 1), axes[i], countOf(axes)));
    console.lineBreak();
  }
}

// Unlike the screen form, it states neither the criterion nor the number found.
void writeAxesTable(std::span<const TwoFoldAxis> axes, ListingFile& listing) {
  write(listing, ResultRow().text(15, "    ").text(15, kTitle));
  write(listing, ResultRow().text(9, kColumnGroups).text(9, "        ANGLES WITH THE OTHER AXES"));
  // The listing's heading gets one more blank at its end than the screen's.
  write(listing, columnHeading(axes.size()).text(9, " "));
  for (size_t i = 0; i < axes.size(); ++i) {
    write(listing, axisRow(static_cast<int>(i + 1), axes[i], countOf(axes)));
  }
}

}  // namespace durnix

// The output formats written from analyses built by hand: JSON Lines parsed back against the
// schema, CSV rows and quoting, the console's rows in the text format, error records.
#include "batch/writers.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "formats/csv_record.h"
#include "formats/json_record.h"
#include "support/json_lines.h"
#include "support/values.h"

namespace durnix::batch {
namespace {

using nlohmann::json;

using test_support::jsonLines;
using test_support::matrixOf;

CellRecord cubicRecord() {
  CellRecord record;
  record.place = "cells.csv:2";
  record.id = "cube \"one\"";
  record.input.cell = {10, 10, 10, 90, 90, 90};
  record.input.centring = Centring::P;
  return record;
}

// The primitive cubic cell of edge 10 as the console shows it: both matrices the identity.
ClassificationResult cubicResult() {
  // The empty braces value-initialise the result, so a member that is not set below has its
  // default and not an indeterminate value.
  ClassificationResult result{};
  result.system = CrystalSystem::cubic;
  result.centring = Centring::P;
  result.cell = {10, 10, 10, 90, 90, 90};
  result.volume = 1000;
  result.transform = TransformMatrix::identity();
  result.inverse = TransformMatrix::identity();
  result.figureOfMerit = 0;
  result.verdict = Verdict::metric;
  return result;
}

// A pseudo-symmetric tetragonal result and the triclinic one below it.
std::vector<ClassificationResult> descent() {
  // The numbers are chosen to show in the output, not computed from the cubic record that the
  // tests pair them with, so nothing here may be checked against that input cell.
  ClassificationResult tetragonal{};
  tetragonal.system = CrystalSystem::tetragonal;
  tetragonal.centring = Centring::I;
  tetragonal.cell = {7.071f, 7.071f, 10.002f, 90, 90, 90};
  tetragonal.volume = 500.1f;
  tetragonal.transform = matrixOf({1, -1, 0, 1, 1, 0, 0, 0, 1});
  // This is the true inverse: the first row of the transform times its columns gives 0.5 + 0.5 =
  // 1, then 0.5 - 0.5 = 0, then 0.
  tetragonal.inverse = matrixOf({0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0, 0, 1});
  tetragonal.figureOfMerit = 0.125f;
  tetragonal.verdict = Verdict::pseudo;
  ClassificationResult triclinic = tetragonal;
  triclinic.system = CrystalSystem::triclinic;
  triclinic.centring = Centring::P;
  triclinic.cell = {5, 5.002f, 10.002f, 89.99f, 90.01f, 90.02f};
  triclinic.volume = 250.05f;
  triclinic.transform = matrixOf({-1, 0, 0, 0, -1, 0, 0, 0, 1});
  // A diagonal matrix of 1 and -1 is its own inverse, so the same elements serve for both.
  triclinic.inverse = triclinic.transform;
  triclinic.figureOfMerit = 0;
  triclinic.verdict = Verdict::metric;
  // The order carries meaning: Levels::first shows element 0, and Levels::metric shows the results
  // down to the first metric one, here element 1. Several tests pick an element by its index.
  return {tetragonal, triclinic};
}

CellAnalysis cellAnalysis(const CellRecord& record, std::vector<ClassificationResult> results) {
  CellAnalysis cell;
  cell.inputCell = record.input.cell;
  cell.inputVolume = 1000;
  cell.reducedCell = {10, 10, 10, 90, 90, 90};
  cell.reducedVolume = 1000;
  cell.reductionMatrix = TransformMatrix::identity();
  cell.reduced = true;
  TwoFoldAxis axis;
  axis.direct = {1, 0, 0};
  axis.reciprocal = {1, 0, 0};
  axis.deviation = 0.01f;
  axis.length = 10;
  cell.axes = {axis};
  // Kept equal to the number of axes stored in the line above.
  cell.axesFound = 1;
  cell.results = std::move(results);
  return cell;
}

// The stop given here belongs to the analysis as a whole; each CellAnalysis has a stop of its own,
// which a test must set separately. An empty list of cells with a stop stands for a run that ended
// before it had a cell to show.
Analysis analysisOf(std::vector<CellAnalysis> cells, Stop stop = Stop::none) {
  Analysis analysis;
  analysis.cells = std::move(cells);
  analysis.stop = stop;
  return analysis;
}

// What one call of write() gives back: the bytes of the format, opening included, and the counts
// for that single record.
struct Written {
  std::string text;
  Tally tally;
};

// Runs one record through a new writer with a new tally, so the counts a test reads are those of
// this record alone. The analysis is null for a record that was never analysed, such as a read
// error, a skipped record or a missing file.
Written write(OutputSettings settings, const CellRecord& record, const Analysis* analysis) {
  const std::unique_ptr<RecordWriter> writer = makeWriter(settings);
  TextBuffer text;
  Written out;
  // begin() has to come before write(): for CSV it puts out the header row, which the tests expect
  // as row 0.
  writer->begin(text);
  writer->write(record, analysis, text, out.tally);
  out.text = text.str();
  return out;
}

// Settings other than the format and the levels keep their defaults, the screening among them; a
// test that wants it off clears it afterwards.
OutputSettings settingsFor(OutputFormat format, Levels levels = Levels::all) {
  OutputSettings settings;
  settings.format = format;
  settings.levels = levels;
  return settings;
}

// Every object holds the names of the schema with their types.
void expectSchema(const json& object) {
  // A fatal assertion in a helper leaves the helper and not the calling test, so a test goes on
  // after a failure here. A name that is absent makes at() throw, which gtest reports as a
  // failure.
  ASSERT_TRUE(object.is_object());
  EXPECT_EQ(object.at("schema"), 1);
  EXPECT_TRUE(object.at("id").is_string());
  EXPECT_TRUE(object.at("place").is_string());
  const json& input = object.at("input");
  EXPECT_TRUE(input.is_null() || input.is_object());
  if (input.is_object()) {
    EXPECT_EQ(input.at("cell").size(), 6u);
    // Either the whole member is null or it has six places; a single s.u. that was not given is a
    // null inside the array.
    EXPECT_TRUE(input.at("su").is_null() || input.at("su").size() == 6u);
    EXPECT_TRUE(input.at("centring").is_string());
  }
  const json& reduced = object.at("reduced");
  EXPECT_TRUE(reduced.is_null() || reduced.is_object());
  if (reduced.is_object()) {
    EXPECT_EQ(reduced.at("cell").size(), 6u);
    EXPECT_TRUE(reduced.at("volume").is_number());
    EXPECT_EQ(reduced.at("matrix").size(), 3u);
  }
  // Error and skipped records have empty lists here, so the loop bodies do not run for them and
  // the same check serves every kind of record.
  for (const json& axis : object.at("axes")) {
    EXPECT_EQ(axis.at("direct").size(), 3u);
    EXPECT_EQ(axis.at("reciprocal").size(), 3u);
    EXPECT_TRUE(axis.at("deviation").is_number());
  }
  for (const json& result : object.at("results")) {
    for (const char* name : {"system", "code", "centring", "verdict"}) {
      EXPECT_TRUE(result.at(name).is_string()) << name;
    }
    EXPECT_EQ(result.at("cell").size(), 6u);
    EXPECT_TRUE(result.at("volume").is_number());
    EXPECT_EQ(result.at("matrix").size(), 3u);
    EXPECT_EQ(result.at("inverse").size(), 3u);
    EXPECT_TRUE(result.at("fom").is_number());
    EXPECT_TRUE(result.at("verdict") == "metric" || result.at("verdict") == "pseudo");
  }
  EXPECT_TRUE(object.at("error").is_null() || object.at("error").is_string());
  EXPECT_TRUE(object.at("skipped").is_null() || object.at("skipped").is_string());
}

// Follows one record through the JSON Lines format: the members of the object, then the tally,
// then the raw text, and last the same analysis cut to its first result.
TEST(JsonWriter, AnAnalysedCellWithItsDescent) {
  CellRecord record = cubicRecord();
  // A negative s.u. means that none was given. The fourth and sixth places are -1 and come out as
  // null, while the others keep their numbers.
  record.su = {0.003f, 0.003f, 0.003f, -1, 0.02f, -1};
  const Analysis analysis = analysisOf({cellAnalysis(record, descent())});
  const Written out = write(settingsFor(OutputFormat::jsonl), record, &analysis);
  ASSERT_EQ(out.text.back(), '\n');
  const std::vector<json> objects = jsonLines(out.text);
  ASSERT_EQ(objects.size(), 1u);
  const json& o = objects[0];
  expectSchema(o);
  EXPECT_EQ(o.at("id"), "cube \"one\"");
  EXPECT_EQ(o.at("place"), "cells.csv:2");
  // Without a cell loop the member is left out altogether, unlike error and skipped, which are
  // present as null.
  EXPECT_FALSE(o.contains("stored_matrix"));
  EXPECT_EQ(o.at("input").at("cell"), json::parse("[10,10,10,90,90,90]"));
  EXPECT_EQ(o.at("input").at("su"), json::parse("[0.003,0.003,0.003,null,0.02,null]"));
  EXPECT_EQ(o.at("input").at("centring"), "P");
  EXPECT_EQ(o.at("reduced").at("volume"), 1000);
  EXPECT_EQ(o.at("reduced").at("matrix"), json::parse("[[1,0,0],[0,1,0],[0,0,1]]"));
  // The screening's members (delta, sigma, z) come beside the axis's own.
  json axes = o.at("axes");
  // The copy is needed because o is const. erase() returns how many members it removed, so 1
  // proves that the name was there; what remains is then compared exactly, and an unexpected
  // further member would fail the test.
  for (json& axis : axes) {
    for (const char* name : {"delta", "sigma", "z"}) EXPECT_EQ(axis.erase(name), 1u) << name;
  }
  EXPECT_EQ(axes, json::parse(R"([{"direct":[1,0,0],"reciprocal":[1,0,0],)"
                              R"("deviation":0.01,"length":10}])"));
  const json& results = o.at("results");
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].at("system"), "tetragonal");
  EXPECT_EQ(results[0].at("code"), "t");
  EXPECT_EQ(results[0].at("centring"), "I");
  EXPECT_EQ(results[0].at("bravais"), "tI");
  // Parsed numbers are doubles, so this holds only if the writer gives the short text of the
  // float. 7.071f widened to double is not the double 7.071 and would not compare equal.
  EXPECT_EQ(results[0].at("cell"), json::parse("[7.071,7.071,10.002,90,90,90]"));
  EXPECT_EQ(results[0].at("volume"), json::parse("500.1"));
  EXPECT_EQ(results[0].at("matrix"), json::parse("[[1,-1,0],[1,1,0],[0,0,1]]"));
  EXPECT_EQ(results[0].at("inverse"), json::parse("[[0.5,0.5,0],[-0.5,0.5,0],[0,0,1]]"));
  EXPECT_EQ(results[0].at("fom"), json::parse("0.125"));
  EXPECT_EQ(results[0].at("verdict"), "pseudo");
  EXPECT_EQ(results[1].at("system"), "triclinic");
  EXPECT_EQ(results[1].at("bravais"), "aP");
  EXPECT_EQ(results[1].at("verdict"), "metric");
  EXPECT_TRUE(o.at("error").is_null());
  EXPECT_TRUE(o.at("skipped").is_null());
  EXPECT_EQ(out.tally.records, 1u);
  EXPECT_EQ(out.tally.analysed, 1u);
  EXPECT_EQ(out.tally.results, 2u);
  EXPECT_EQ(out.tally.errors, 0u);
  // Numbers are written as their shortest forms, digit for digit.
  EXPECT_NE(out.text.find("\"cell\":[7.071,7.071,10.002,90,90,90]"), std::string::npos);

  const Written first = write(settingsFor(OutputFormat::jsonl, Levels::first), record, &analysis);
  EXPECT_EQ(jsonLines(first.text)[0].at("results").size(), 1u);
  // The tally counts the results that were written, not those the analysis holds: 1 here, against
  // 2 with all levels.
  EXPECT_EQ(first.tally.results, 1u);
}

// Four ways for a record to have no results: a read error, a skipped record, a cell the analysis
// stops on, and a file that cannot be opened. The object keeps the same members in each case; what
// differs is where the message goes and which counts rise.
TEST(JsonWriter, RecordsWithoutResults) {
  CellRecord unreadable;
  unreadable.place = "broken.dat:2";
  unreadable.fail("b: \"1l.2\" is not a number");
  // The copy still has its cell, yet the table below expects input to be null: a skipped record
  // does not show the cell it was read with.
  CellRecord skipped = cubicRecord();
  skipped.kind = RecordKind::skipped;
  skipped.message = "the block holds no cell";
  // This cell was read properly, so input stays an object, and the error text comes from the stop
  // of the analysis, not from a message in the record.
  const CellRecord impossible = cubicRecord();
  const Analysis stopped = analysisOf({}, Stop::impossibleCell);
  CellRecord missing;
  missing.kind = RecordKind::fileError;
  missing.id = missing.place = "gone.cif";
  missing.message = "cannot be opened: No such file or directory";
  // A null error or skipped stands for JSON null. In the tallies a file that cannot be opened
  // counts twice, as an error and as an unreadable file, while a skipped record is not an error.
  struct Case {
    const CellRecord* record;
    const Analysis* analysis;
    bool input;
    const char* error;
    const char* skipped;
    Tally tally;
  } cases[] = {
      {&unreadable, nullptr, false, "b: \"1l.2\" is not a number", nullptr, {1, 0, 0, 1, 0, 0}},
      {&skipped, nullptr, false, nullptr, "the block holds no cell", {1, 0, 0, 0, 1, 0}},
      {&impossible,
       &stopped,
       true,
       "impossible cell: the volume is imaginary",
       nullptr,
       {1, 0, 0, 1, 0, 0}},
      {&missing,
       nullptr,
       false,
       "cannot be opened: No such file or directory",
       nullptr,
       {1, 0, 0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record->place);
    const Written out = write(settingsFor(OutputFormat::jsonl), *c.record, c.analysis);
    const std::vector<json> objects = jsonLines(out.text);
    ASSERT_EQ(objects.size(), 1u);
    const json& o = objects[0];
    expectSchema(o);
    // name() falls back to the place when a record has no id, as for the read error, whose id
    // comes out as broken.dat:2.
    EXPECT_EQ(o.at("id"), c.record->name());
    EXPECT_EQ(o.at("input").is_object(), c.input);
    EXPECT_TRUE(o.at("reduced").is_null());
    EXPECT_TRUE(o.at("axes").empty());
    EXPECT_TRUE(o.at("results").empty());
    // JSON null and a null pointer both become an empty string first, since a std::string must not
    // be compared with a null const char*.
    EXPECT_EQ(o.at("error").is_null() ? "" : o.at("error").get<std::string>(),
              c.error ? c.error : "");
    EXPECT_EQ(o.at("skipped").is_null() ? "" : o.at("skipped").get<std::string>(),
              c.skipped ? c.skipped : "");
    EXPECT_EQ(out.tally.records, c.tally.records);
    EXPECT_EQ(out.tally.analysed, c.tally.analysed);
    EXPECT_EQ(out.tally.results, c.tally.results);
    EXPECT_EQ(out.tally.errors, c.tally.errors);
    EXPECT_EQ(out.tally.skipped, c.tally.skipped);
    EXPECT_EQ(out.tally.unreadableFiles, c.tally.unreadableFiles);
  }
}

TEST(Writers, ANumberThatIsNotFiniteTurnsTheRecordIntoAnError) {
  const CellRecord record = cubicRecord();
  std::vector<ClassificationResult> results = descent();
  // The bad number sits in the second result while the first one is sound. The check below that
  // "tetragonal" is absent therefore shows that one such number drops all results of the record,
  // not just its own.
  results[1].volume = std::numeric_limits<float>::infinity();
  const Analysis analysis = analysisOf({cellAnalysis(record, results)});
  for (OutputFormat format : {OutputFormat::text, OutputFormat::jsonl, OutputFormat::csv}) {
    SCOPED_TRACE(static_cast<int>(format));
    const Written out = write(settingsFor(format), record, &analysis);
    // The error message does not trip this search: "finite" does not contain "inf".
    EXPECT_EQ(out.text.find("inf"), std::string::npos) << out.text;
    EXPECT_EQ(out.text.find("tetragonal"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("the analysis gave a number that is not finite"), std::string::npos);
    // The record moves from the analysed count to the errors, and its dropped results are not
    // counted.
    EXPECT_EQ(out.tally.errors, 1u);
    EXPECT_EQ(out.tally.analysed, 0u);
    EXPECT_EQ(out.tally.results, 0u);
  }
  const Written lines = write(settingsFor(OutputFormat::jsonl), record, &analysis);
  const std::vector<json> objects = jsonLines(lines.text);
  ASSERT_EQ(objects.size(), 1u);
  expectSchema(objects[0]);
  EXPECT_TRUE(objects[0].at("results").empty());
  // The input is kept, so a reader of the output can still see which cell gave the error.
  EXPECT_TRUE(objects[0].at("input").is_object());
}

// The Python package and the page take their records from the formats layer's functions:
// they must give the batch program's bytes, whole records included (a number that is not
// finite, a stop, a skipped record, a read error).
TEST(RecordFunctions, TheBatchWritersBytes) {
  const CellRecord cell = cubicRecord();
  std::vector<ClassificationResult> nonFinite = descent();
  // The NaN is in the first result, so it is among the results shown at both levels the loop below
  // runs through.
  nonFinite[0].figureOfMerit = std::numeric_limits<float>::quiet_NaN();
  CellRecord skipped = cubicRecord();
  skipped.kind = RecordKind::skipped;
  skipped.message = "the block holds no cell";
  CellRecord unread = cubicRecord();
  unread.fail("gamma \"x\" is not a number");
  const Analysis analysed = analysisOf({cellAnalysis(cell, descent())});
  const Analysis broken = analysisOf({cellAnalysis(cell, nonFinite)});
  const Analysis stopped = analysisOf({}, Stop::impossibleCell);
  struct Case {
    const char* name;
    const CellRecord* record;
    const Analysis* analysis;
  } cases[] = {{"analysed", &cell, &analysed},
               {"not finite", &cell, &broken},
               {"stopped", &cell, &stopped},
               {"skipped", &skipped, nullptr},
               {"read error", &unread, nullptr}};
  for (Levels levels : {Levels::all, Levels::first}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string lines = jsonRecord(*c.record, c.analysis, {levels});
      EXPECT_EQ(lines, write(settingsFor(OutputFormat::jsonl, levels), *c.record, c.analysis).text);
      // The first newline is also the last character: a record gives one line, and no newline
      // stands inside it.
      EXPECT_EQ(lines.find('\n'), lines.size() - 1);
      // csvRecord() gives the rows alone. The header comes from csvHeader(), and a caller puts it
      // once before the first record, as begin() does for the writer.
      EXPECT_EQ(std::string(csvHeader()) + csvRecord(*c.record, c.analysis, {levels}),
                write(settingsFor(OutputFormat::csv, levels), *c.record, c.analysis).text);
    }
  }
}

// Unlike a number that is not finite, a stop does not discard what was found before it: the result
// and the reduced cell are written beside the error, and the tally counts both the result and the
// error.
TEST(Writers, AStopAfterResultsIsAnErrorOfThatStoredMatrix) {
  const CellRecord record = cubicRecord();
  CellAnalysis cell = cellAnalysis(record, {descent()[0]});
  // The stop is set on the cell and again on the analysis below, because analysisOf() does not
  // carry one over to the other.
  cell.stop = Stop::reductionGuard;
  const Analysis analysis = analysisOf({cell}, Stop::reductionGuard);
  const Written out = write(settingsFor(OutputFormat::jsonl), record, &analysis);
  const json o = json::parse(out.text);
  expectSchema(o);
  EXPECT_EQ(o.at("results").size(), 1u);
  EXPECT_TRUE(o.at("reduced").is_object());
  EXPECT_EQ(o.at("error"), "the reduction does not end (more than 2000 steps)");
  EXPECT_EQ(out.tally.errors, 1u);
  EXPECT_EQ(out.tally.results, 1u);
}

// Splits CSV text (RFC 4180) into rows of fields: an independent reader for the tests.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  // There is at least one row with one field from the start, so the back() calls in the loop are
  // valid for the first character.
  std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Taken anew for each character: the emplace_back calls below may move the fields or rows and
    // leave an older reference dangling.
    std::string& field = rows.back().back();
    if (quoted) {
      // Inside quotes a doubled quote stands for one. In the ending alpha""" the first two give a
      // quote character and the third closes the field.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        // Commas and newlines inside quotes land here and become part of the field, so they do not
        // split it.
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().emplace_back();
    } else if (c == '\n') {
      rows.emplace_back(1);
    } else {
      field += c;
    }
  }
  // The newline that ends the text has opened one more row with a single empty field, which is not
  // a record. Empty text gives no rows at all by the same step.
  if (rows.back().size() == 1 && rows.back()[0].empty()) rows.pop_back();
  return rows;
}

TEST(CsvWriter, AHeaderAndOneRowAResult) {
  CellRecord record = cubicRecord();
  record.id = "glycine, \"alpha\"";
  const Analysis analysis = analysisOf({cellAnalysis(record, descent())});
  const Written all = write(settingsFor(OutputFormat::csv), record, &analysis);
  const std::vector<std::vector<std::string>> rows = csvRows(all.text);
  ASSERT_EQ(rows.size(), 3u);
  const std::vector<std::string>& header = rows[0];
  // Looks a column up by its name in the header row, so the checks do not depend on the order of
  // the columns.
  auto column = [&](const char* name) {
    const auto found = std::find(header.begin(), header.end(), name);
    EXPECT_NE(found, header.end()) << name;
    return static_cast<size_t>(found - header.begin());
  };
  // Every row must be as long as the header, because the positions found in the header are used to
  // index the other rows.
  for (const auto& row : rows) EXPECT_EQ(row.size(), header.size());
  EXPECT_EQ(rows[1][column("id")], "glycine, \"alpha\"");
  EXPECT_EQ(rows[1][column("place")], "cells.csv:2");
  EXPECT_EQ(rows[1][column("stored_matrix")], "");
  EXPECT_EQ(rows[1][column("input_a")], "10");
  EXPECT_EQ(rows[1][column("su_a")], "");
  EXPECT_EQ(rows[1][column("input_centring")], "P");
  EXPECT_EQ(rows[1][column("reduced_volume")], "1000");
  EXPECT_EQ(rows[1][column("level")], "1");
  EXPECT_EQ(rows[1][column("system")], "tetragonal");
  EXPECT_EQ(rows[1][column("code")], "t");
  EXPECT_EQ(rows[1][column("centring")], "I");
  EXPECT_EQ(rows[1][column("c")], "10.002");
  // The first digit is the row and the second the column: the transform has -1 in row 1, column 2.
  // Written by columns, the field would hold the 1 of row 2, column 1.
  EXPECT_EQ(rows[1][column("m12")], "-1");
  EXPECT_EQ(rows[1][column("fom")], "0.125");
  EXPECT_EQ(rows[1][column("verdict")], "pseudo");
  EXPECT_EQ(rows[1][column("error")], "");
  // Levels count from 1 down the descent.
  EXPECT_EQ(rows[2][column("level")], "2");
  EXPECT_EQ(rows[2][column("system")], "triclinic");
  EXPECT_EQ(rows[2][column("verdict")], "metric");
  // The id is quoted as RFC 4180 says.
  EXPECT_NE(all.text.find("\n\"glycine, \"\"alpha\"\"\",cells.csv:2,"), std::string::npos);

  const Written first = write(settingsFor(OutputFormat::csv, Levels::first), record, &analysis);
  EXPECT_EQ(csvRows(first.text).size(), 2u);

  CellRecord unreadable;
  unreadable.place = "broken.dat:2";
  unreadable.fail("b: \"1l.2\" is not a number");
  const std::vector<std::vector<std::string>> error =
      csvRows(write(settingsFor(OutputFormat::csv), unreadable, nullptr).text);
  // A record without results still gets a row of its own, of full width: the id, the place and the
  // error are filled and the fields of cell and result stay empty.
  ASSERT_EQ(error.size(), 2u);
  ASSERT_EQ(error[1].size(), header.size());
  EXPECT_EQ(error[1][column("id")], "broken.dat:2");
  EXPECT_EQ(error[1][column("input_a")], "");
  EXPECT_EQ(error[1][column("system")], "");
  EXPECT_EQ(error[1][column("error")], "b: \"1l.2\" is not a number");
}

TEST(TextWriter, TheConsoleRowsOfAResult) {
  // Rows 3 to 5 and 8 to 10 of the console's result screen for a primitive cubic cell.
  const CellRecord record = cubicRecord();
  const Analysis analysis = analysisOf({cellAnalysis(record, {cubicResult()})});
  const Written out = write(settingsFor(OutputFormat::text), record, &analysis);
  // The text is compared as a whole, so column widths and spaces count as well. The heading is the
  // id with the place in parentheses, and an empty line ends the record.
  EXPECT_EQ(out.text,
            "=== cube \"one\" (cells.csv:2)\n"
            "             Latt   a       b       c     Alpha   Beta  Gamma    Volume\n"
            "Input   Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0\n"
            "Reduced Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0\n"
            "Convent Cell  cP  10.000  10.000  10.000  90.00  90.00  90.00    1000.0\n"
            " === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===\n"
            "(a')   ( 1.00 0.00 0.00) (a)    (x')   ( 1.00 0.00 0.00)  (x)    metrically\n"
            "(b') = ( 0.00 1.00 0.00) (b)    (y') = ( 0.00 1.00 0.00)  (y)    cubic\n"
            "(c')   ( 0.00 0.00 1.00) (c)    (z')   ( 0.00 0.00 1.00)  (z)    FOM: 0.00 Deg.\n"
            "\n");
}

TEST(TextWriter, TheInverseByColumnsUncertaintiesAndTheUserMatrix) {
  CellRecord record = cubicRecord();
  // With no id the heading is the place alone, without parentheses.
  record.id.clear();
  record.input.centring = Centring::X;
  record.input.userMatrix = matrixOf({0, 1, 0, 1, 0, 0, 0, 0, -1});
  // A missing s.u. leaves its column blank. Lengths have three decimals and angles two, so 0.0004
  // appears as 0.000, which still differs from a blank.
  record.su = {0.003f, -1, 0.0004f, 0.05f, -1, -1};
  const Analysis analysis = analysisOf({cellAnalysis(record, {descent()[0]})});
  // The analysis is made up for the rows: no screening line of it.
  OutputSettings settings = settingsFor(OutputFormat::text);
  settings.screen = false;
  const Written out = write(settings, record, &analysis);
  // The right-hand matrix is the inverse read by columns: its first column is 0.5, -0.5, 0, and
  // these form the (x') row. The elements have a fixed width of five with no separator, hence
  // 1.00-1.00. The figure of merit 0.125 is a tie and is rounded up to 0.13.
  EXPECT_EQ(out.text,
            "=== cells.csv:2\n"
            "SPECIAL     X = (  0.00  1.00  0.00 /   1.00  0.00  0.00 /   0.00  0.00 -1.00 )\n"
            "             Latt   a       b       c     Alpha   Beta  Gamma    Volume\n"
            "Input   Cell   X  10.000  10.000  10.000  90.00  90.00  90.00    1000.0\n"
            "Input   s.u.       0.003           0.000   0.05\n"
            "Reduced Cell   P  10.000  10.000  10.000  90.00  90.00  90.00    1000.0\n"
            "Convent Cell  tI   7.071   7.071  10.002  90.00  90.00  90.00     500.1\n"
            " === Transformation matrix: input (a,b,c) to conventional cell (a',b',c') ===\n"
            "(a')   ( 1.00-1.00 0.00) (a)    (x')   ( 0.50-0.50 0.00)  (x)    pseudo\n"
            "(b') = ( 1.00 1.00 0.00) (b)    (y') = ( 0.50 0.50 0.00)  (y)    tetragonal\n"
            "(c')   ( 0.00 0.00 1.00) (c)    (z')   ( 0.00 0.00 1.00)  (z)    FOM: 0.13 Deg.\n"
            "\n");
}

// The screening line follows the rows where the record states a group or has s.u.s: a
// P2(1)/a cell whose own s.u.s reject alpha = 90.033(3) and gamma = 90.048(3), and the same
// cell without its group and s.u.s, which gets no line.
TEST(TextWriter, TheScreeningLineWhereThereIsSomethingToJudge) {
  CellRecord record;
  record.place = "p21a.cif:1";
  record.id = "p21a_off";
  record.input.cell = {10.951f, 9.340f, 7.112f, 90.033f, 104.28f, 90.048f};
  // With these s.u.s alpha lies 0.033/0.003 = 11 and gamma 0.048/0.003 = 16 s.u.s from 90, so only
  // aP is left within the s.u.s, against the stated mP.
  record.su = {0.002f, 0.002f, 0.002f, 0.003f, 0.01f, 0.003f};
  record.reported = ReportedSymmetry{"P 1 21/a 1", "_symmetry_space_group_name_H-M", {}};
  const OutputSettings settings = settingsFor(OutputFormat::text, Levels::first);
  // The screening judges the cell itself, so this analysis comes from analyse() and is not built
  // by hand.
  const Analysis analysis = analyse(record.input, settings.analysis);
  const std::string text = write(settings, record, &analysis).text;
  EXPECT_NE(text.find("\n    screening: reported P 1 21/a 1 (mP), metric mP within the "
                      "criterion, mP within the error, aP within the s.u.s: inconsistent\n\n"),
            std::string::npos)
      << text;
  // Both have to go, as either one alone gives the line something to judge. The analysis can be
  // used again because it was made from record.input, which holds neither of them.
  record.reported.reset();
  record.su.fill(-1);
  EXPECT_EQ(write(settings, record, &analysis).text.find("screening"), std::string::npos);
}

// A reader's note on how it read a record (R given on rhombohedral axes, read as P) goes into
// the record's object; a record without notes has no such member.
TEST(JsonWriter, TheNotesOfTheReader) {
  CellRecord record = cubicRecord();
  const Analysis analysis = analyse(record.input, Settings{});
  const OutputSettings settings = settingsFor(OutputFormat::jsonl, Levels::first);
  EXPECT_FALSE(json::parse(write(settings, record, &analysis).text).contains("notes"));
  // Notes belong to the record, so the same analysis is written again with no new run.
  record.notes = {"R on rhombohedral axes: read as P"};
  EXPECT_EQ(json::parse(write(settings, record, &analysis).text).at("notes"),
            json::array({"R on rhombohedral axes: read as P"}));
}

TEST(TextWriter, ErrorsAndSkippedRecords) {
  CellRecord unreadable;
  unreadable.place = "broken.dat:2";
  // The line break in the message is written as U+FFFD, which keeps the error on one line; a raw
  // newline would look like a further row of the record.
  unreadable.fail("b: \"1l.2\" is not a number\nsecond line");
  EXPECT_EQ(write(settingsFor(OutputFormat::text), unreadable, nullptr).text,
            "=== broken.dat:2\n"
            "    error: b: \"1l.2\" is not a number\xEF\xBF\xBDsecond line\n"
            "\n");
  CellRecord skipped;
  skipped.kind = RecordKind::skipped;
  skipped.id = "2BBB";
  skipped.place = "entries.pdb:7";
  skipped.message = "the 1 A P 1 placeholder cell of an entry without a crystal lattice";
  EXPECT_EQ(write(settingsFor(OutputFormat::text), skipped, nullptr).text,
            "=== 2BBB (entries.pdb:7)\n"
            "    skipped: the 1 A P 1 placeholder cell of an entry without a crystal lattice\n"
            "\n");
}

}  // namespace
}  // namespace durnix::batch

namespace durnix::batch {
namespace {

// The elements of a matrix as jsonl and csv write them: near a multiple of 1/12 the nearest
// float of that fraction (the values on the right are those floats' shortest texts), a zero
// without its sign; further off the value as computed. The text format keeps the screens.
TEST(Writers, MatrixElementsNearTwelfthsAreThoseFractions) {
  struct Case {
    float element;
    const char* written;
  } cases[] = {
      {1.013279e-06f, "0"},       {-1.013279e-06f, "0"},       {-0.0f, "0"},
      {0.9999989f, "1"},          {-1.0000091f, "-1"},         {0.6666665f, "0.6666667"},
      {-0.33333f, "-0.33333334"}, {0.0833298f, "0.083333336"}, {2.4166708f, "2.4166667"},
      {0.5000101f, "0.5000101"},  {0.3333f, "0.3333"},         {1.25f, "1.25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    CellRecord record = cubicRecord();
    std::vector<ClassificationResult> results = {cubicResult()};
    // Indices count from 1: (2,3) is the last element of the second row, which is matrix[1] in the
    // JSON. The three matrices get the element in different places, so a mix-up of matrices, or of
    // rows and columns, shows.
    results[0].transform(2, 3) = c.element;
    results[0].inverse(3, 1) = c.element;
    CellAnalysis cell = cellAnalysis(record, results);
    cell.reductionMatrix(1, 2) = c.element;
    const Analysis analysis = analysisOf({cell});
    const json o = json::parse(write(settingsFor(OutputFormat::jsonl), record, &analysis).text);
    // dump() compares digits and not values: the float nearest 2/3, widened to double, would read
    // 0.6666666865348816 instead of 0.6666667.
    EXPECT_EQ(o.at("results")[0].at("matrix")[1].dump(), std::string("[0,1,") + c.written + "]");
    EXPECT_EQ(o.at("results")[0].at("inverse")[2].dump(), std::string("[") + c.written + ",0,1]");
    EXPECT_EQ(o.at("reduced").at("matrix")[0].dump(), std::string("[1,") + c.written + ",0]");
    const std::string csv = write(settingsFor(OutputFormat::csv), record, &analysis).text;
    // These are the nine elements of the transform, row by row. The commas around them make whole
    // fields match, so a zero written as -0 would not be found.
    EXPECT_NE(csv.find(std::string(",1,0,0,0,1,") + c.written + ",0,0,1,"), std::string::npos)
        << csv;
  }
}

}  // namespace
}  // namespace durnix::batch

namespace durnix::batch {
namespace {

// --levels: the whole descent, its first result, or down to the first metric one.
TEST(Writers, LevelsShowTheDescentToTheFirstMetricResult) {
  const CellRecord record = cubicRecord();
  std::vector<ClassificationResult> results = descent();  // pseudo tI, metric aP
  results.push_back(results[1]);                          // and one more below it
  const Analysis analysis = analysisOf({cellAnalysis(record, results)});
  std::vector<ClassificationResult> pseudoOnly = {descent()[0]};
  const Analysis noMetric = analysisOf({cellAnalysis(record, pseudoOnly)});
  struct Case {
    Levels levels;
    const Analysis* analysis;
    size_t shown;
  } cases[] = {{Levels::all, &analysis, 3},
               {Levels::first, &analysis, 1},
               {Levels::metric, &analysis, 2},
               {Levels::metric, &noMetric, 1},
               {Levels::first, &noMetric, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.levels));
    const json o = json::parse(jsonRecord(record, c.analysis, {c.levels}));
    EXPECT_EQ(o.at("results").size(), c.shown);
    const Written rows = write(settingsFor(OutputFormat::csv, c.levels), record, c.analysis);
    // One row for the header and one for each result shown; the tally follows the results shown,
    // too, not the three that the analysis holds.
    EXPECT_EQ(csvRows(rows.text).size(), 1 + c.shown);
    EXPECT_EQ(rows.tally.results, c.shown);
  }
}

}  // namespace
}  // namespace durnix::batch

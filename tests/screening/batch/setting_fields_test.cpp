// Results in the input's own setting and ideal cells in the records the batch program writes:
// the JSON Lines members after the existing ones, the CSV columns after the existing ones, and
// a run of the program whose every line parses.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch/program_run.h"
#include "formats/csv_record.h"
#include "formats/json_record.h"
#include "screening/screening.h"

namespace durnix::formats {
namespace {

using nlohmann::json;

CellRecord recordOf(const CellParameters& cell, Centring centring = Centring::P) {
  CellRecord record;
  record.place = "cells.csv:2";
  record.id = "cell";
  record.input.cell = cell;
  record.input.centring = centring;
  return record;
}

Analysis analysed(const CellRecord& record, const RecordSettings& settings) {
  return screening::analyseRecord(record.input, settings.analysis, settings.screening);
}

json object(const CellRecord& record, const RecordSettings& settings = {}) {
  const Analysis analysis = analysed(record, settings);
  return json::parse(jsonRecord(record, &analysis, settings));
}

json identity() { return json::parse("[[1,0,0],[0,1,0],[0,0,1]]"); }

// A cubic cell within the criterion of cP but not exactly: the standard result in re-sorted
// axes, the same result in the input's axes inside it, both with the ideal cell that imposes
// the cubic constraints; its lower result (mC) has no input setting.
TEST(SettingFields, JsonLinesResults) {
  const json o = object(recordOf({5.43f, 5.44f, 5.435f, 90.2f, 89.9f, 90.1f}));
  const json& cP = o.at("results").at(0);
  std::vector<std::string> names;
  // The members in the order written (nlohmann::json sorts them).
  const CellRecord record = recordOf({5.43f, 5.44f, 5.435f, 90.2f, 89.9f, 90.1f});
  const Analysis analysis = analysed(record, {});
  const auto ordered = nlohmann::ordered_json::parse(jsonRecord(record, &analysis, {}));
  for (const auto& item : ordered.at("results").at(0).items()) names.push_back(item.key());
  const std::vector<std::string> expected = {
      "system",  "code", "centring", "bravais", "lattice",   "cell",    "volume", "matrix",
      "inverse", "fom",  "verdict",  "fom_z",   "metric_su", "setting", "ideal",  "input_setting"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(cP.at("bravais"), "cP");
  EXPECT_EQ(cP.at("setting"), "standard");
  EXPECT_NE(cP.at("matrix"), identity());
  const json ideal =
      json::parse(R"({"a":5.435,"b":5.435,"c":5.435,"alpha":90,"beta":90,"gamma":90})");
  EXPECT_EQ(cP.at("ideal"), ideal);

  const json& twin = cP.at("input_setting");
  EXPECT_EQ(twin.at("setting"), "input");
  EXPECT_EQ(twin.at("matrix"), identity());
  EXPECT_EQ(twin.at("inverse"), identity());
  EXPECT_EQ(twin.at("cell"), o.at("input").at("cell"));
  EXPECT_EQ(twin.at("ideal"), ideal);
  for (const char* same : {"system", "code", "centring", "bravais", "lattice", "fom", "verdict",
                           "fom_z", "metric_su"}) {
    EXPECT_EQ(twin.at(same), cP.at(same)) << same;
  }
  EXPECT_FALSE(twin.contains("input_setting"));

  const json& mC = o.at("results").at(1);
  EXPECT_EQ(mC.at("bravais"), "mC");
  EXPECT_EQ(mC.at("setting"), "standard");
  EXPECT_TRUE(mC.at("input_setting").is_null());
  EXPECT_EQ(mC.at("ideal").at("alpha"), 90);
  EXPECT_EQ(mC.at("ideal").at("gamma"), 90);
  EXPECT_NE(mC.at("ideal").at("beta"), 90);

  // The levels shown count the standard results: each keeps its input setting inside it.
  RecordSettings first;
  first.levels = Levels::first;
  const json f = object(recordOf({5.43f, 5.44f, 5.435f, 90.2f, 89.9f, 90.1f}), first);
  ASSERT_EQ(f.at("results").size(), 1u);
  EXPECT_EQ(f.at("results").at(0), cP);
}

// An I2/a cell: its mC result in the input's axes is mI; a C2/c cell is hR within the error
// and has no input setting of it.
TEST(SettingFields, SettingSymbolInTheInputsAxes) {
  RecordSettings settings;
  settings.analysis.experimentalError = 0.001f;
  const json i2a =
      object(recordOf({12.1871f, 6.603f, 10.259f, 90, 119.486f, 90}, Centring::I), settings);
  const json& mC = i2a.at("results").at(2);
  EXPECT_EQ(mC.at("bravais"), "mC");
  EXPECT_EQ(mC.at("input_setting").at("bravais"), "mI");
  EXPECT_EQ(mC.at("input_setting").at("lattice"), "mC");
  EXPECT_EQ(
      mC.at("input_setting").at("ideal"),
      json::parse(R"({"a":12.1871,"b":6.603,"c":10.259,"alpha":90,"beta":119.486,"gamma":90})"));
  const json c2c = object(recordOf({11.432f, 6.603f, 10.259f, 90, 111.88f, 90}, Centring::C));
  EXPECT_EQ(c2c.at("results").at(0).at("bravais"), "hR");
  EXPECT_TRUE(c2c.at("results").at(0).at("input_setting").is_null());
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',') {
      out.emplace_back();
    } else if (c != '\n') {
      out.back() += c;
    }
  }
  return out;
}

// An orthorhombic cell with a > b > c: the standard result re-sorted (c, b, a), the input
// setting the identity; the new columns after all the existing ones.
TEST(SettingFields, CsvColumns) {
  const CellRecord record = recordOf({7, 6, 5, 90, 90, 90});
  const RecordSettings settings;
  const Analysis analysis = analysed(record, settings);
  std::istringstream lines(std::string(csvHeader()) + csvRecord(record, &analysis, settings));
  std::string header, row;
  std::getline(lines, header);
  std::getline(lines, row);
  const std::vector<std::string> names = fieldsOf(header), values = fieldsOf(row);
  ASSERT_EQ(names.size(), values.size());
  const auto warnings = std::find(names.begin(), names.end(), "warnings");
  ASSERT_NE(warnings, names.end());
  EXPECT_EQ(warnings - names.begin(), 67) << "the existing columns keep their places";
  EXPECT_EQ(names.end() - warnings, 1 + 28);
  auto value = [&](const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    EXPECT_NE(at, names.end()) << name;
    return at == names.end() ? std::string() : values[static_cast<size_t>(at - names.begin())];
  };
  EXPECT_EQ(value("code") + value("centring"), "oP");
  EXPECT_EQ(value("a") + " " + value("b") + " " + value("c"), "5 6 7");
  EXPECT_EQ(value("ideal_a") + " " + value("ideal_b") + " " + value("ideal_c"), "5 6 7");
  EXPECT_EQ(value("ideal_alpha"), "90");
  EXPECT_EQ(value("input_setting_centring"), "P");
  EXPECT_EQ(
      value("input_setting_a") + " " + value("input_setting_b") + " " + value("input_setting_c"),
      "7 6 5");
  std::string matrix;
  for (const char* m : {"m11", "m12", "m13", "m21", "m22", "m23", "m31", "m32", "m33"})
    matrix += value(std::string("input_setting_") + m) + " ";
  EXPECT_EQ(matrix, "1 0 0 0 1 0 0 0 1 ");
  EXPECT_EQ(value("input_setting_ideal_a"), "7");
  EXPECT_EQ(value("input_setting_ideal_gamma"), "90");

  // A cell that is no conventional cell of its lattice: the input-setting columns are empty.
  const CellRecord rhombohedral = recordOf({3.84f, 3.84f, 3.84f, 60, 60, 60});
  const Analysis cF = analysed(rhombohedral, settings);
  const std::vector<std::string> r = fieldsOf(csvRecord(rhombohedral, &cF, settings));
  ASSERT_EQ(r.size(), names.size());
  EXPECT_EQ(r[static_cast<size_t>(warnings - names.begin()) + 1], "5.43058008");
  for (size_t k = static_cast<size_t>(warnings - names.begin()) + 7; k < r.size(); ++k) {
    EXPECT_EQ(r[k], "") << names[k];
  }
}

// The program's records: every JSON Lines line parses, every CSV row has the header's fields,
// and the text output says where a result is in the input's setting.
TEST(SettingFields, ProgramRun) {
  const std::string cells =
      "5.431,5.431,5.431,90,90,90,F\n"
      "6,4,4,90,90,90,P\n"
      "12.1871,6.603,10.259,90,119.486,90,I\n"
      "3.84,3.84,3.84,60,60,60,P\n";
  const batch::test::ProgramRun jsonl = batch::test::runBatchProgram(
      {"--format", "jsonl", "--input", "data", "--super", "2", "-"}, cells);
  ASSERT_EQ(jsonl.status, 0) << jsonl.err;
  std::istringstream objects(jsonl.out);
  size_t twins = 0;
  for (std::string line; std::getline(objects, line);) {
    const json o = json::parse(line);
    for (const json& result : o.at("results")) {
      if (!result.at("input_setting").is_null()) {
        ++twins;
        EXPECT_EQ(o.at("determinant_class"), 1) << line;
      }
    }
  }
  EXPECT_GE(twins, 2u);
  const batch::test::ProgramRun csv =
      batch::test::runBatchProgram({"--format", "csv", "--input", "data", "-"}, cells);
  ASSERT_EQ(csv.status, 0) << csv.err;
  std::istringstream rows(csv.out);
  std::string header;
  std::getline(rows, header);
  for (std::string row; std::getline(rows, row);) {
    EXPECT_EQ(fieldsOf(row).size(), fieldsOf(header).size()) << row;
  }
  const batch::test::ProgramRun text = batch::test::runBatchProgram(
      {"--format", "text", "--input", "data", "-"}, "6,4,4,90,90,90,P\n");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("    in the input setting: tP, new axes (b, c, a)\n"), std::string::npos)
      << text.out;
}

}  // namespace
}  // namespace durnix::formats

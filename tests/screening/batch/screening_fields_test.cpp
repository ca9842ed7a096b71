// The screening in the records the batch program writes: the JSON Lines fields and CSV
// columns beside the existing ones (which stay as they are), --flag, the options, and a run of
// the program with --prereduce.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "batch/options.h"
#include "batch/program_run.h"
#include "formats/csv_record.h"
#include "formats/json_record.h"
#include "screening/screening.h"
#include "tables/test_data.h"

namespace durnix::formats {
namespace {

using nlohmann::json;

// Builds the record shared by the JSON, CSV and flag tests: a cell that is orthorhombic but for
// beta, which is 0.30 degree off 90. With an s.u. of 0.02 that is 0.30 / 0.02 = 15 s.u.s, the
// figure the tests expect as z. The reported group is monoclinic, so the metric suggests more
// symmetry than the record claims.
CellRecord monoclinicRecord() {
  CellRecord record;
  record.place = "cells.cif:12";
  record.id = "beta_90_30";
  record.input.cell = {8.512f, 12.304f, 15.118f, 90, 90.30f, 90};
  // The order is a, b, c, alpha, beta, gamma, and -1 stands for a value given without an s.u.;
  // only beta has one here. A record filled with -1 has no uncertainties at all, and its sigma and
  // z fields are then null.
  record.su = {-1, -1, -1, -1, 0.02f, -1};
  record.reported = ReportedSymmetry{"P 1 21/c 1", "_space_group_name_H-M_alt", {}};
  return record;
}

// Only the cell input goes into the analysis. The s.u.s and the reported group stay in the record
// and are handed over when it is written, so one analysis can be written several times under
// different settings.
Analysis analysed(const CellRecord& record, const RecordSettings& settings) {
  return screening::analyseRecord(record.input, settings.analysis, settings.screening);
}

// The parser takes exactly one JSON value and throws on anything after it, so this helper suits
// only settings that give a single line per record. The super-cell loop test therefore splits the
// text into lines itself.
json object(const CellRecord& record, const RecordSettings& settings) {
  const Analysis analysis = analysed(record, settings);
  return json::parse(jsonRecord(record, &analysis, settings));
}

TEST(ScreeningFields, JsonLinesObject) {
  const json o = object(monoclinicRecord(), {});
  EXPECT_EQ(o.at("reported"), json::parse(R"({"symbol":"P 1 21/c 1",)"
                                          R"("source":"_space_group_name_H-M_alt","number":14,)"
                                          R"("system":"monoclinic","lattice":"mP"})"));
  // The first result is the one of higher symmetry, oP, which the 0.30 degree deviation reaches
  // only as a pseudo-symmetry. At 15 s.u.s it is not metric by the uncertainties, while the last
  // result of the list is.
  const json& oP = o.at("results").at(0);
  EXPECT_EQ(oP.at("bravais"), "oP");
  EXPECT_EQ(oP.at("lattice"), "oP");
  EXPECT_EQ(oP.at("fom_z"), 15);
  EXPECT_EQ(oP.at("metric_su"), false);
  EXPECT_EQ(o.at("results").back().at("metric_su"), true);
  bool seen = false;
  // The position of the tilted axes in the list is not assumed: each axis with a delta of 0.3 is
  // checked, and `seen` makes the test fail if there is none, as the loop would otherwise pass
  // without checking anything.
  for (const json& axis : o.at("axes")) {
    // This is an exact comparison of doubles, though the angle is stored as the float 90.30f. It
    // holds because the written delta is rounded to 0.3; printing more digits of the float
    // difference would break the match.
    if (axis.at("delta") == 0.3) {
      EXPECT_EQ(axis.at("sigma"), 0.02);
      EXPECT_EQ(axis.at("z"), 15);
      seen = true;
    }
  }
  EXPECT_TRUE(seen) << o.at("axes");
  EXPECT_EQ(o.at("comparison"),
            json::parse(R"({"reported":"mP","criterion":"oP","error":"mP","su":"mP",)"
                        R"("flag":"pseudo_higher"})"));
  // The margins count s.u.s of 0.02 from the deviation to each limit: 0.30 + 35 * 0.02 = 1.00
  // degree for the criterion and 0.30 - 10 * 0.02 = 0.10 degree for the verdict. A positive margin
  // means the deviation is inside the limit, a negative one that it is outside.
  const json& stability = o.at("stability");
  EXPECT_EQ(stability.at("criterion_margin"), 35);
  EXPECT_EQ(stability.at("verdict_margin"), -10);
  EXPECT_TRUE(stability.at("reduction_margin").is_number());
  EXPECT_EQ(stability.at("flags"), json::array());
  EXPECT_TRUE(stability.at("samples").is_null());
  EXPECT_EQ(o.at("warnings"), json::array());

  // Sampling is off by default, hence the null above. With 20 samples the limits are still 35 and
  // 10 s.u.s away, too far for a shift of the cell to change the lattice, so the share of samples
  // that keep it is 1.
  RecordSettings sampled;
  sampled.screening.stabilitySamples = 20;
  const json s = object(monoclinicRecord(), sampled).at("stability").at("samples");
  EXPECT_EQ(s.at("n"), 20);
  EXPECT_EQ(s.at("same_lattice"), 1);
}

TEST(ScreeningFields, ReportedGroupUnknownOrAbsentAndRecordsWithoutAnalysis) {
  // A symbol the tables do not hold is kept as text with a note, and number, system and lattice
  // become null. The comparison is still written, with the flag "unknown", because the analysis
  // itself succeeded.
  CellRecord unknown = monoclinicRecord();
  unknown.reported = ReportedSymmetry{"P 1 2/q 1", "_symmetry_space_group_name_H-M", {}};
  const json u = object(unknown, {});
  EXPECT_EQ(u.at("reported"), json::parse(R"({"symbol":"P 1 2/q 1",)"
                                          R"("source":"_symmetry_space_group_name_H-M",)"
                                          R"("number":null,"system":null,"lattice":null,)"
                                          R"("note":"space group not in the tables: P 1 2/q 1"})"));
  EXPECT_EQ(u.at("comparison").at("flag"), "unknown");
  EXPECT_TRUE(u.at("comparison").at("reported").is_null());

  // Without a group and without s.u.s the fields stay in the object as null rather than vanish, so
  // a reader can rely on the names being there.
  CellRecord none = monoclinicRecord();
  none.reported.reset();
  none.su.fill(-1);
  const json n = object(none, {});
  EXPECT_TRUE(n.at("reported").is_null());
  EXPECT_TRUE(n.at("stability").is_null());
  EXPECT_TRUE(n.at("results").at(0).at("fom_z").is_null());
  EXPECT_TRUE(n.at("results").at(0).at("metric_su").is_null());
  EXPECT_TRUE(n.at("axes").at(0).at("sigma").is_null());

  // A failed record has no analysis, so a null pointer is passed. The reported group comes from
  // the record and is still resolved; comparison and stability need the analysis and are null,
  // while warnings stays an empty array. The quotes in the message also check the escaping.
  CellRecord unread = monoclinicRecord();
  unread.fail("beta \"x\" is not a number");
  const json e = json::parse(jsonRecord(unread, nullptr, {}));
  EXPECT_EQ(e.at("reported").at("lattice"), "mP");
  EXPECT_TRUE(e.at("comparison").is_null());
  EXPECT_TRUE(e.at("stability").is_null());
  EXPECT_EQ(e.at("warnings"), json::array());
  EXPECT_EQ(e.at("error"), "beta \"x\" is not a number");
}

// The screening adds names and changes none: without its fields the object is the one written
// without screening, for every test set with and without s.u.s, alone and in a super-cell loop.
TEST(ScreeningFields, ExistingFieldsUnchanged) {
  for (CellLoop loop : {CellLoop::none, CellLoop::super}) {
    for (int n = 1; n <= kTestCount; ++n) {
      SCOPED_TRACE(std::string(testRecord(n).label) + (loop == CellLoop::super ? " super" : ""));
      CellRecord record;
      record.place = "test:" + std::to_string(n);
      record.input.cell = cellFromText(testRecord(n).cell);
      record.input.centring = static_cast<Centring>(testRecord(n).latticeIndex);
      // Even-numbered sets get s.u.s and odd ones none, so both the filled and the null forms of
      // the screening fields are compared with the plain output.
      if (n % 2 == 0) record.su = {0.002f, 0.002f, 0.002f, 0.02f, 0.02f, 0.02f};
      RecordSettings settings;
      // The loop and its limit are held both in the record settings and in the analysis settings.
      // Both are set together, so that the writer and the analysis describe the same loop.
      settings.loop = settings.analysis.loop = loop;
      settings.determinantLimit = settings.analysis.determinantLimit = 2;
      const Analysis analysis = analysed(record, settings);
      RecordSettings plain = settings;
      // Both texts come from the same analysis and differ only in this switch, so a difference
      // between them can come only from the writer.
      plain.screen = false;
      std::istringstream with(jsonRecord(record, &analysis, settings));
      std::istringstream without(jsonRecord(record, &analysis, plain));
      for (std::string a, b; std::getline(without, b);) {
        ASSERT_TRUE(std::getline(with, a));
        json o = json::parse(a);
        // `erase` returns the number of names removed. Expecting 1 therefore also proves that the
        // screening wrote the field, not just that the rest agrees once it is gone.
        for (const char* name : {"reported", "comparison", "stability", "warnings"}) {
          EXPECT_EQ(o.erase(name), 1u) << name;
        }
        for (json& axis : o.at("axes")) {
          for (const char* name : {"delta", "sigma", "z"}) EXPECT_EQ(axis.erase(name), 1u);
        }
        for (json& result : o.at("results")) {
          for (const char* name :
               {"lattice", "fom_z", "metric_su", "setting", "ideal", "input_setting"})
            EXPECT_EQ(result.erase(name), 1u);
        }
        // Objects are compared by names and values; the order of the names in the line plays no
        // part.
        EXPECT_EQ(o, json::parse(b));
      }
      // CSV: the same leading columns, and a field for every name of the header.
      const std::string header(csvHeader());
      // One column more than there are commas. The same count is used on the rows, which works as
      // long as no field holds a comma inside quotes.
      const size_t columns = static_cast<size_t>(std::count(header.begin(), header.end(), ',')) + 1;
      std::istringstream rows(csvRecord(record, &analysis, settings));
      std::istringstream plainRows(csvRecord(record, &analysis, plain));
      for (std::string a, b; std::getline(plainRows, b);) {
        ASSERT_TRUE(std::getline(rows, a));
        EXPECT_EQ(static_cast<size_t>(std::count(a.begin(), a.end(), ',')) + 1, columns) << a;
        // Without screening its columns are empty (its 20 and the 28 of the ideal cell and the
        // input setting): the rows differ after the common part.
        const std::string common = b.substr(0, b.size() - 20 - 28);
        EXPECT_EQ(a.substr(0, common.size()), common);
      }
    }
  }
}

TEST(ScreeningFields, CsvColumns) {
  const CellRecord record = monoclinicRecord();
  RecordSettings settings;
  // Limits the output to the first result, so the header is followed by the one row that is read
  // below.
  settings.levels = Levels::first;
  settings.analysis.firstResultOnly = true;
  const Analysis analysis = analysed(record, settings);
  const std::string text = std::string(csvHeader()) + csvRecord(record, &analysis, settings);
  std::istringstream lines(text);
  std::string header, row;
  std::getline(lines, header);
  std::getline(lines, row);
  // Splits at every comma without regard to quotes, which is enough for this record. Starting with
  // one empty field keeps empty columns, so "a,,b" gives three fields and positions match those of
  // the header.
  auto fields = [](const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
      if (c == ',') {
        out.emplace_back();
      } else {
        out.back() += c;
      }
    }
    return out;
  };
  const std::vector<std::string> names = fields(header), values = fields(row);
  ASSERT_EQ(names.size(), values.size());
  // Looks a value up by its column name. The expectation does not stop the test, so a missing name
  // must return an empty string instead of indexing past the end; the size check above makes the
  // index valid for the row too.
  auto value = [&](const std::string& name) {
    const auto at = std::find(names.begin(), names.end(), name);
    EXPECT_NE(at, names.end()) << name;
    return at == names.end() ? std::string() : values[static_cast<size_t>(at - names.begin())];
  };
  EXPECT_EQ(value("reported"), "P 1 21/c 1");
  EXPECT_EQ(value("reported_source"), "_space_group_name_H-M_alt");
  EXPECT_EQ(value("reported_number"), "14");
  EXPECT_EQ(value("reported_system"), "monoclinic");
  EXPECT_EQ(value("reported_lattice"), "mP");
  EXPECT_EQ(value("lattice"), "oP");
  EXPECT_EQ(value("fom_z"), "15");
  EXPECT_EQ(value("metric_su"), "false");
  EXPECT_EQ(value("comparison_criterion"), "oP");
  EXPECT_EQ(value("comparison_error"), "mP");
  EXPECT_EQ(value("comparison_su"), "mP");
  EXPECT_EQ(value("flag"), "pseudo_higher");
  EXPECT_EQ(value("criterion_margin"), "35");
  EXPECT_EQ(value("verdict_margin"), "-10");
  EXPECT_EQ(value("stability_flags"), "");
  EXPECT_EQ(value("same_lattice"), "");
  EXPECT_EQ(value("warnings"), "");
  // The existing columns stay where they were.
  EXPECT_EQ(value("code") + value("centring"), "oP");
  EXPECT_EQ(value("verdict"), "pseudo");
  // Counting from zero, this is the 48th column. The lookups by name would not notice a column
  // inserted before it, but this fixed position does.
  EXPECT_EQ(names[47], "skipped");
}

TEST(ScreeningFields, OnlyTheFlagsAskedFor) {
  const CellRecord record = monoclinicRecord();
  CellRecord skipped = record;
  skipped.kind = RecordKind::skipped;
  skipped.message = "the block holds no cell";
  struct Case {
    std::vector<screening::Flag> flags;
    bool written;
  };
  // The record's flag is pseudo_higher. An empty list filters nothing; otherwise the record is
  // written when its flag is among those listed, so `higher` alone leaves it out and both writers
  // return an empty string.
  const Case cases[] = {
      {{}, true},
      {{screening::Flag::pseudoHigher}, true},
      {{screening::Flag::higher, screening::Flag::pseudoHigher}, true},
      {{screening::Flag::higher}, false},
      {{screening::Flag::consistent, screening::Flag::inconsistent}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags.size());
    RecordSettings settings;
    settings.onlyFlags = c.flags;
    const Analysis analysis = analysed(record, settings);
    EXPECT_EQ(!jsonRecord(record, &analysis, settings).empty(), c.written);
    EXPECT_EQ(!csvRecord(record, &analysis, settings).empty(), c.written);
    // A skipped record has no flag: it is written only when no flag is asked for.
    EXPECT_EQ(jsonRecord(skipped, nullptr, settings).empty(), !c.flags.empty());
  }
}

}  // namespace
}  // namespace durnix::formats

namespace durnix::batch {
namespace {

// Wraps the options between a program name and an input file, so each case lists only what it
// tests. The pointers refer to the strings in `arguments`, so both insertions must come before
// they are collected.
CommandLine parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "durnix-batch");
  arguments.push_back("cells.csv");
  std::vector<const char*> argv;
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(ScreeningOptions, Values) {
  const CommandLine defaults = parse({});
  ASSERT_TRUE(defaults.options);
  const screening::ScreeningSettings& d = defaults.options->output.screening;
  EXPECT_EQ(d.suK, 3);
  EXPECT_EQ(d.suFloor, 0.01);
  EXPECT_FALSE(d.assumedSu);
  EXPECT_EQ(d.stabilitySamples, 0);
  EXPECT_FALSE(d.prereduce);
  EXPECT_TRUE(defaults.options->output.onlyFlags.empty());

  // Each option gets a value other than its default, so one that was parsed but not stored would
  // show. The flags are expected in the order given.
  const CommandLine given =
      parse({"--su-k", "2.5", "--su-floor", "0.02", "--assume-su",
             "0.001,0.002,0.003,0.01,0.02,0.03", "--stability-samples", "200", "--prereduce",
             "--flag", "higher,inconsistent", "--criterion", "2", "--error", "0.05"});
  ASSERT_TRUE(given.options) << given.err;
  const screening::ScreeningSettings& s = given.options->output.screening;
  EXPECT_EQ(s.suK, 2.5);
  EXPECT_EQ(s.suFloor, 0.02);
  EXPECT_EQ(*s.assumedSu, (std::array<double, 6>{0.001, 0.002, 0.003, 0.01, 0.02, 0.03}));
  EXPECT_EQ(s.stabilitySamples, 200);
  EXPECT_TRUE(s.prereduce);
  EXPECT_EQ(given.options->output.onlyFlags,
            (std::vector<screening::Flag>{screening::Flag::higher, screening::Flag::inconsistent}));
  // The screening decides with the criteria the analysis runs with.
  EXPECT_EQ(given.options->output.analysis.axisCriterion, 2.0f);
  EXPECT_EQ(given.options->output.analysis.experimentalError, 0.05f);
}

TEST(ScreeningOptions, Errors) {
  struct Case {
    std::vector<std::string> arguments;
    const char* message;
  };
  // The cases cover values below and above a range, text that is not a number, a list that is too
  // short, a negative entry and an unknown name after a valid one. Each must leave the options
  // empty, return status 2 and quote the offending text.
  const Case cases[] = {
      {{"--su-k", "-1"}, "--su-k: -1 is out of range (0 to 100)"},
      {{"--su-k", "x"}, "--su-k: \"x\" is not a number"},
      {{"--su-floor", "2"}, "--su-floor: 2 is out of range (0 or more, at most 1 degree)"},
      {{"--assume-su", "1,2"},
       "--assume-su: \"1,2\" is not six uncertainties a,b,c,alpha,beta,gamma (0 or more)"},
      {{"--assume-su", "1,2,3,4,5,-6"},
       "--assume-su: \"1,2,3,4,5,-6\" is not six uncertainties a,b,c,alpha,beta,gamma (0 or "
       "more)"},
      {{"--stability-samples", "-3"}, "--stability-samples: -3 is out of range (0 to 100000)"},
      {{"--flag", "higher,odd"}, "--flag: unknown flag \"odd\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const CommandLine line = parse(c.arguments);
    EXPECT_FALSE(line.options);
    EXPECT_EQ(line.status, 2);
    EXPECT_EQ(line.err, std::string("durnix-batch: ") + c.message +
                            "\nRun with --help for more information.\n");
  }
}

// Rock salt's primitive cell in a far setting (matrix entries up to 8): in single precision
// the reduction leaves cF only a pseudo-symmetry and the record is marked as a far setting;
// with --prereduce cF fits within the error and there is no warning.
TEST(ScreeningOptions, ProgramWithPrereduce) {
  const std::string cell = "30.10936,23.59381,16.92,5.11109,2.530493,4.93269,P\n";
  // The dash makes the program read the cell from the text passed as the last argument. The second
  // run differs only in `--prereduce`, so the changed verdict and warning are due to that option.
  const test::ProgramRun plain =
      test::runProgram(DURNIX_BATCH_BINARY, {"--format", "jsonl", "--input", "data", "-"}, cell);
  ASSERT_EQ(plain.status, 0) << plain.err;
  const nlohmann::json p = nlohmann::json::parse(plain.out);
  EXPECT_EQ(p.at("warnings"), nlohmann::json::parse(R"(["far_setting"])"));
  EXPECT_EQ(p.at("results").at(0).at("verdict"), "pseudo");
  const test::ProgramRun pre = test::runProgram(
      DURNIX_BATCH_BINARY, {"--format", "jsonl", "--input", "data", "--prereduce", "-"}, cell);
  ASSERT_EQ(pre.status, 0) << pre.err;
  const nlohmann::json q = nlohmann::json::parse(pre.out);
  EXPECT_EQ(q.at("warnings"), nlohmann::json::array());
  EXPECT_EQ(q.at("results").at(0).at("lattice"), "cF");
  EXPECT_EQ(q.at("results").at(0).at("verdict"), "metric");
  // The reduction beforehand must not show in the echoed input: the record still gives the cell as
  // it was read.
  EXPECT_EQ(q.at("input").at("cell"), p.at("input").at("cell"));
}

// The reported group of each reader's records, through the program: CIF H-M items, mmCIF,
// CRYST1 (with the PDB's H for a hexagonal setting), SHELX LATT with and without SYMM.
TEST(ScreeningOptions, ReportedGroupOfEachReader) {
  struct Case {
    const char* file;
    const char* id;
    const char* source;
    int number;
    const char* lattice;
  };
  // The number and lattice belong to the group, not to the setting: P2(1)/n still gives 14 and mP.
  // The source names the item or record the symbol was taken from, which differs even between
  // blocks of one file.
  const Case cases[] = {
      {"molecules.cif", "glycine_alpha", "_symmetry_space_group_name_H-M", 14, "mP"},
      {"molecules.cif", "urea", "_space_group_name_H-M_alt", 113, "tP"},
      {"molecules.cif", "corundum", "_space_group_name_H-M_alt", 167, "hR"},
      {"lysozyme.cif", "1LYZ_LIKE", "_symmetry.space_group_name_H-M", 96, "tP"},
      {"entries.pdb", "1AAA", "CRYST1", 96, "tP"},
      {"entries.pdb", "3CCC", "CRYST1", 146, "hR"},
      {"entries.pdb", "4DDD", "CRYST1", 5, "mC"},
      {"glycine.ins", "glycine in P2(1)/n", "LATT/SYMM", 14, "mP"},
      // LATT -7 without SYMM: C 1, a setting of P 1.
      {"centred.res", "Cc test", "LATT/SYMM", 1, "aP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.id);
    const test::ProgramRun run =
        test::runProgram(DURNIX_BATCH_BINARY, {"--format", "jsonl", "--levels", "first",
                                               std::string(DURNIX_BATCH_FIXTURES) + "/" + c.file});
    // The fixtures hold error records too (status 1); the run itself is not refused.
    ASSERT_TRUE(run.status == 0 || run.status == 1) << run.err;
    std::istringstream lines(run.out);
    bool found = false;
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json o = nlohmann::json::parse(line);
      // The first record of the id (entries.pdb has a second 4DDD, an error record).
      if (o.at("id") != c.id || found) continue;
      found = true;
      EXPECT_EQ(o.at("reported").at("source"), c.source);
      EXPECT_EQ(o.at("reported").at("number"), c.number);
      EXPECT_EQ(o.at("reported").at("lattice"), c.lattice);
      // Any flag but "unknown" shows that the reported lattice was resolved and really compared,
      // whatever the outcome of the comparison.
      EXPECT_NE(o.at("comparison").at("flag"), "unknown");
    }
    // Without this check a renamed or lost record would pass, since the expectations in the loop
    // run only for a matching id.
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace durnix::batch

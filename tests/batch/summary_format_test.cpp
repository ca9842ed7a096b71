// The summary format for screening, end to end: one line a cell with its first metric and
// first pseudo result, error lines, a cell loop's lines, the closing tally. The JSON Lines
// output of the same cells is the oracle for the results a line names.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "program_run.h"

namespace durnix::batch {
namespace {

using nlohmann::json;
using test::linesOf;
using test::runBatchProgram;

constexpr const char* kHeader =
    "# id\tplace\tstored_matrix\tinput\tmetric\tmetric_fom\tpseudo\tpseudo_fom\tflag\terror\n";

// The Bravais type and figure of merit of the first result of `verdict`, as the JSON gives
// them: "\t\t" when there is none.
std::string firstOf(const json& object, const char* verdict) {
  for (const json& result : object.at("results")) {
    if (result.at("verdict") == verdict) {
      return result.at("bravais").get<std::string>() + "\t" + result.at("fom").dump();
    }
  }
  return "\t";
}

// The summary's line of a JSON object with the id written as `id`.
std::string lineOf(const json& o, const std::string& id) {
  const std::string stored = o.contains("stored_matrix") ? o.at("stored_matrix").dump() : "";
  const std::string input = o.at("input").is_null() ? "" : o.at("input").at("centring");
  const std::string error = o.at("error").is_null() ? "" : o.at("error");
  return id + "\t" + o.at("place").get<std::string>() + "\t" + stored + "\t" + input + "\t" +
         firstOf(o, "metric") + "\t" + firstOf(o, "pseudo") + "\t\t" + error;
}

TEST(SummaryFormat, OneLineACellAndTheTallyOfBravaisTypes) {
  // The README's C2/c cell (hR metric); a cube of F centring; a nearly tetragonal cell whose
  // descent starts with a pseudo-symmetric result; a degenerate cell; an id with a tab.
  const std::string cells =
      "id,a,b,c,alpha,beta,gamma,centring\n"
      "\"C2/c, Acta B39 281\",11.432(2),6.603(1),10.259(2),90,111.88(1),90,C\n"
      "cube,5,5,5,90,90,90,F\n"
      "near,5,5.02,7,90,90,90,P\n"
      "tiny,1e-30,5,6,90,90,90,P\n"
      "\"tab\tbed\",5,5,5,90,90,90,F\n";
  const test::ProgramRun run = runBatchProgram({"--format", "summary", "-"}, cells);
  const test::ProgramRun jsonl = runBatchProgram({"--format", "jsonl", "-"}, cells);
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = linesOf(run.out);
  const std::vector<std::string> objects = linesOf(jsonl.out);
  ASSERT_EQ(objects.size(), 5u);
  ASSERT_EQ(lines.size(), 1 + objects.size() + 1);
  EXPECT_EQ(lines[0] + "\n", kHeader);
  // The tab in an id is written as U+FFFD.
  const std::string tabbed = std::string("tab\xef\xbf\xbd") + "bed";
  const char* ids[] = {"C2/c, Acta B39 281", "cube", "near", "tiny", tabbed.c_str()};
  std::map<std::string, int> tally;
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    const json o = json::parse(objects[i]);
    EXPECT_EQ(lines[i + 1], lineOf(o, ids[i]));
    const std::string metric = firstOf(o, "metric");
    ++tally[metric == "\t" ? "none" : metric.substr(0, 2)];
  }
  EXPECT_EQ(lines[1].substr(0, 45), "C2/c, Acta B39 281\t<stdin>:2\t\tC\thR\t0.06852957");
  EXPECT_NE(lines[3].find("\toP\t"), std::string::npos) << lines[3];
  EXPECT_NE(lines[3].find("\ttP\t"), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find("\tdegenerate cell: zero or non-finite reduced cell"), std::string::npos);
  EXPECT_EQ(tally, (std::map<std::string, int>{{"hR", 1}, {"cF", 2}, {"oP", 1}, {"none", 1}}));
  EXPECT_EQ(lines.back(), "# Bravais types of the first metric results: oP 1 hR 1 cF 2 none 1");
  EXPECT_EQ(run.err, jsonl.err);
}

TEST(SummaryFormat, ALineAStoredMatrixInACellLoop) {
  const std::string cell = "a,b,c,alpha,beta,gamma,centring\n5,5.02,7,90,90,90,P\n";
  const test::ProgramRun run = runBatchProgram({"--format", "summary", "--super", "2", "-"}, cell);
  const test::ProgramRun jsonl = runBatchProgram({"--format", "jsonl", "--super", "2", "-"}, cell);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = linesOf(run.out);
  const std::vector<std::string> objects = linesOf(jsonl.out);
  ASSERT_GT(objects.size(), 1u);
  ASSERT_EQ(lines.size(), 1 + objects.size() + 1);
  for (size_t i = 0; i < objects.size(); ++i) {
    EXPECT_EQ(lines[i + 1], lineOf(json::parse(objects[i]), "<stdin>:2"));
  }
}

}  // namespace
}  // namespace durnix::batch

// The input files one after the other: formats by extension and content, unreadable files.
#include "formats/input_files.h"

#include <gtest/gtest.h>

#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::fixture;

TEST(FormatOfFileName, ByExtensionInEitherCase) {
  struct Case {
    const char* path;
    InputFormat format;
  } cases[] = {
      {"a/b/x.cif", InputFormat::cif},
      {"X.MMCIF", InputFormat::cif},
      {"1abc.pdb", InputFormat::pdb},
      {"pdb1abc.ent", InputFormat::pdb},
      {"s.ins", InputFormat::shelx},
      {"s.RES", InputFormat::shelx},
      {"t.csv", InputFormat::table},
      {"t.tsv", InputFormat::table},
      {"cells.dat", InputFormat::automatic},
      {"cells", InputFormat::automatic},
      {"dir.cif/cells", InputFormat::automatic},
      {".cif", InputFormat::automatic},
      {"-", InputFormat::automatic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(formatOfFileName(c.path), c.format);
  }
}

TEST(FormatOfContent, FromTheFirstLines) {
  struct Case {
    const char* head;
    std::optional<InputFormat> format;
  } cases[] = {
      {"#\\#CIF_2.0\n", InputFormat::cif},
      {"\n# a comment\n  data_x\n", InputFormat::cif},
      {"DATA_X\n", InputFormat::cif},
      {"HEADER    HYDROLASE\n", InputFormat::pdb},
      {"CRYST1   79.100   79.100\n", InputFormat::pdb},
      {"REMARK   1\n", InputFormat::pdb},
      {"TITL x\nCELL 1 2 3\n", InputFormat::shelx},
      {"rem written by hand\nCELL 1 2 3\n", InputFormat::shelx},
      {"CELL 0.71 5 6 7 90 90 90\n", InputFormat::shelx},
      {"# archive\nid,a,b,c,alpha,beta,gamma\n", InputFormat::table},
      {"\"A\" \"B\" \"C\" \"ALPHA\" \"BETA\" \"GAMMA\"\n", InputFormat::table},
      {"10.1,11.2,12.3,90.0,91.2,99.0,\"C\"\n", InputFormat::data},
      {"  5 5 5 60 60 60 P\n", InputFormat::data},
      {"a,b,c,alpha,beta\n", std::nullopt},
      {"hello world\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    EXPECT_EQ(formatOfContent(c.head), c.format);
  }
}

TEST(InputFormatOfName, TheNamesOfTheOption) {
  EXPECT_EQ(inputFormatOfName("CSV"), InputFormat::table);
  EXPECT_EQ(inputFormatOfName("mmcif"), InputFormat::cif);
  EXPECT_EQ(inputFormatOfName("shelx"), InputFormat::shelx);
  EXPECT_EQ(inputFormatOfName("xml"), std::nullopt);
  for (InputFormat f : {InputFormat::automatic, InputFormat::data, InputFormat::table,
                        InputFormat::cif, InputFormat::pdb, InputFormat::shelx}) {
    EXPECT_EQ(inputFormatOfName(inputFormatName(f)), f);
  }
}

// Every record of the files, in order.
std::vector<CellRecord> recordsOf(InputFiles& files) {
  std::vector<CellRecord> records;
  CellRecord record;
  while (files.next(record)) records.push_back(record);
  return records;
}

TEST(InputFiles, UnreadableFilesAreReportedAndTheNextFileIsRead) {
  const std::string missing = fixture("no-such-file.cif");
  const std::string directory = fixture("");
  InputFiles files({fixture("glycine.ins"), missing, directory, fixture("centred.res")},
                   InputFormat::automatic, TransformMatrix::identity());
  const std::vector<CellRecord> records = recordsOf(files);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].kind, RecordKind::cell);
  EXPECT_EQ(records[0].id, "glycine in P2(1)/n");
  EXPECT_EQ(records[1].kind, RecordKind::fileError);
  EXPECT_EQ(records[1].place, missing);
  EXPECT_EQ(records[1].message, "cannot be opened: No such file or directory");
  EXPECT_EQ(records[2].kind, RecordKind::fileError);
  EXPECT_EQ(records[2].place, directory);
  EXPECT_EQ(records[2].message, "is a directory");
  EXPECT_EQ(records[3].kind, RecordKind::cell);
  EXPECT_EQ(records[3].id, "Cc test");
}

TEST(InputFiles, EveryFormatByExtensionOrContent) {
  InputFiles files({fixture("cells.dat"), fixture("cells.txt"), fixture("cells.csv"),
                    fixture("lysozyme.cif"), fixture("entries.pdb")},
                   InputFormat::automatic, TransformMatrix::identity());
  const std::vector<CellRecord> records = recordsOf(files);
  std::vector<std::string> names;
  for (const CellRecord& r : records) names.push_back(r.name());
  const std::vector<std::string> expected = {fixture("cells.dat") + ":1",
                                             fixture("cells.dat") + ":2",
                                             fixture("cells.dat") + ":3",
                                             fixture("cells.dat") + ":5",
                                             fixture("cells.dat") + ":5",
                                             "cell one",
                                             "urea",
                                             "glycine, alpha",
                                             "say \"urea\"",
                                             "corundum",
                                             fixture("cells.csv") + ":6",
                                             "two\nlines",
                                             "1LYZ_LIKE",
                                             "1AAA",
                                             "2BBB",
                                             "3CCC",
                                             "4DDD",
                                             "4DDD"};
  EXPECT_EQ(names, expected);
  for (const CellRecord& r : records) EXPECT_NE(r.kind, RecordKind::fileError) << r.message;
}

TEST(InputFiles, ForcedFormatAndUnknownContent) {
  {
    // Read as a data file, a table's header is text where a number belongs.
    InputFiles files({fixture("cells.txt")}, InputFormat::data, TransformMatrix::identity());
    const std::vector<CellRecord> records = recordsOf(files);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].kind, RecordKind::readError);
    EXPECT_EQ(records[0].message, "a: \"lattice\" is not a number");
  }
  {
    // A file of text without extension that fits no format.
    InputFiles files({fixture("../CMakeLists.txt")}, InputFormat::automatic,
                     TransformMatrix::identity());
    const std::vector<CellRecord> records = recordsOf(files);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::fileError);
    EXPECT_EQ(records[0].message, "is in no format this program reads (give it with --input)");
  }
}

TEST(InputFiles, TheUserMatrixGoesToCellsOfCentringX) {
  TransformMatrix matrix;
  matrix(1, 2) = 1;
  matrix(2, 1) = 1;
  matrix(3, 3) = -1;
  const std::string path = ::testing::TempDir() + "durnix-batch-x.dat";
  {
    std::ofstream file(path);
    file << "10,11,12,90,95,90,X\n10,11,12,90,95,90,P\n";
  }
  InputFiles files({path}, InputFormat::automatic, matrix);
  const std::vector<CellRecord> records = recordsOf(files);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].input.centring, Centring::X);
  EXPECT_EQ(records[0].input.userMatrix, matrix);
  EXPECT_EQ(records[1].input.userMatrix, TransformMatrix::identity());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace durnix::formats

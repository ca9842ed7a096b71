// The input files one after the other: formats by extension and content, unreadable files.
#include "formats/input_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "formats/input_list.h"
#include "formats/reader_support.h"

namespace durnix::formats {
namespace {

using test::fixture;

// Looks at the name only; the files need not exist. The extension is that of the last path
// component, so "dir.cif/cells" has none, and neither has ".cif", where the dot begins the name.
// InputFormat::automatic means that the name does not settle the format; .dat is such a case too.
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

// Blank lines and # comments may come before the line that decides. A table needs the names of all
// six cell parameters: "a,b,c,alpha,beta" lacks gamma and matches nothing. A line that starts with
// numbers makes a data file. REMARK is taken as PDB, while rem followed by CELL is SHELX.
TEST(FormatOfContent, FromTheFirstLines) {
  struct Case {
    const char* head;
    // std::nullopt stands for a text that fits no format, which differs from
    // InputFormat::automatic as the answer for a file name.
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

// Several names may lead to one format, and case does not matter: "CSV" gives the table format.
TEST(InputFormatOfName, TheNamesOfTheOption) {
  EXPECT_EQ(inputFormatOfName("CSV"), InputFormat::table);
  EXPECT_EQ(inputFormatOfName("mmcif"), InputFormat::cif);
  EXPECT_EQ(inputFormatOfName("shelx"), InputFormat::shelx);
  EXPECT_EQ(inputFormatOfName("xml"), std::nullopt);
  // Going from format to name and back must give the same format. The list is written out by hand,
  // so a new InputFormat has to be added here to be covered.
  for (InputFormat f : {InputFormat::automatic, InputFormat::data, InputFormat::table,
                        InputFormat::cif, InputFormat::pdb, InputFormat::shelx}) {
    EXPECT_EQ(inputFormatOfName(inputFormatName(f)), f);
  }
}

// Every record of the files, in order.
std::vector<CellRecord> recordsOf(InputFiles& files) {
  std::vector<CellRecord> records;
  // One object serves for all calls and push_back() copies it, so next() has to reset what the
  // previous record left in it. Stale ids, notes or messages would appear in the copies.
  CellRecord record;
  while (files.next(record)) records.push_back(record);
  return records;
}

// The two unreadable paths stand between two good files. A reader that stopped at the first
// failure would return two records and not four.
TEST(InputFiles, UnreadableFilesAreReportedAndTheNextFileIsRead) {
  const std::string missing = fixture("no-such-file.cif");
  // An empty name gives the fixture directory itself, a path that exists but is no file.
  const std::string directory = fixture("");
  InputFiles files({fixture("glycine.ins"), missing, directory, fixture("centred.res")},
                   InputFormat::automatic, TransformMatrix::identity());
  const std::vector<CellRecord> records = recordsOf(files);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0].kind, RecordKind::cell);
  EXPECT_EQ(records[0].id, "glycine in P2(1)/n");
  EXPECT_EQ(records[1].kind, RecordKind::fileError);
  EXPECT_EQ(records[1].place, missing);
  // The second half is the system's own text for the error, so the message depends on the
  // platform's wording.
  EXPECT_EQ(records[1].message, "cannot be opened: No such file or directory");
  EXPECT_EQ(records[2].kind, RecordKind::fileError);
  EXPECT_EQ(records[2].place, directory);
  EXPECT_EQ(records[2].message, "is a directory");
  EXPECT_EQ(records[3].kind, RecordKind::cell);
  EXPECT_EQ(records[3].id, "Cc test");
}

// Runs a file of each kind but SHELX through one InputFiles object, which must choose the reader
// anew for each file.
TEST(InputFiles, EveryFormatByExtensionOrContent) {
  InputFiles files({fixture("cells.dat"), fixture("cells.txt"), fixture("cells.csv"),
                    fixture("lysozyme.cif"), fixture("entries.pdb")},
                   InputFormat::automatic, TransformMatrix::identity());
  const std::vector<CellRecord> records = recordsOf(files);
  std::vector<std::string> names;
  // name() gives the id where there is one and the place otherwise. This is why the cells of
  // cells.dat and one row of cells.csv appear as path and line.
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
  // Read errors may occur among these records, but a fileError would mean that a file was not
  // recognized or not opened.
  for (const CellRecord& r : records) EXPECT_NE(r.kind, RecordKind::fileError) << r.message;
}

TEST(InputFiles, ForcedFormatAndUnknownContent) {
  {
    // Read as a data file, a table's header is text where a number belongs.
    InputFiles files({fixture("cells.txt")}, InputFormat::data, TransformMatrix::identity());
    const std::vector<CellRecord> records = recordsOf(files);
    // Only the first record is examined, since the lines after the header may give records of
    // their own when read as data.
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
    // The message names the option that would settle the format, as neither the name nor the
    // content did.
    EXPECT_EQ(records[0].message, "is in no format this program reads (give it with --input)");
  }
}

// A matrix given by the user applies to cells marked X and to no others, even when both kinds are
// in one file.
TEST(InputFiles, TheUserMatrixGoesToCellsOfCentringX) {
  TransformMatrix matrix;
  // Indices start at 1. The three entries exchange a and b and reverse c, which is easily told
  // apart from the identity expected for the second cell.
  matrix(1, 2) = 1;
  matrix(2, 1) = 1;
  matrix(3, 3) = -1;
  const std::string path = ::testing::TempDir() + "durnix-batch-x.dat";
  {
    // The enclosing braces end the stream's life, which writes out and closes the file before
    // InputFiles opens it.
    std::ofstream file(path);
    file << "10,11,12,90,95,90,X\n10,11,12,90,95,90,P\n";
  }
  InputFiles files({path}, InputFormat::automatic, matrix);
  const std::vector<CellRecord> records = recordsOf(files);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].input.centring, Centring::X);
  EXPECT_EQ(records[0].input.userMatrix, matrix);
  // For a cell with a lattice letter the field holds the identity, not the matrix passed to
  // InputFiles.
  EXPECT_EQ(records[1].input.userMatrix, TransformMatrix::identity());
  std::remove(path.c_str());
}

}  // namespace
}  // namespace durnix::formats

namespace durnix::formats {
namespace {

// A temporary directory of files, removed at the end of the test.
class TempTree {
 public:
  // The directory's name joins the process id and the test's name, so test processes running side
  // by side do not meet. It needs a running test, because current_test_info() is null outside of
  // one. Two objects alive in the same test would share one directory; the loops below therefore
  // create theirs inside the loop body.
  TempTree() {
    root_ = std::filesystem::path(::testing::TempDir()) /
            ("durnix-input-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run with the same process id may have left, so that a directory
    // listing shows just the files of this test.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  ~TempTree() { std::filesystem::remove_all(root_); }
  // Creates missing parent directories, writes the file and returns its full path, ready to be
  // passed to InputFiles. An existing file of that name is replaced.
  std::string write(const std::string& name, const std::string& contents) {
    const std::filesystem::path path = root_ / name;
    std::filesystem::create_directories(path.parent_path());
    // Binary mode keeps "\r\n" and NUL bytes as given on any platform. The unnamed stream closes
    // at the end of this statement, so the file is complete when the function returns.
    std::ofstream(path, std::ios::binary) << contents;
    return path.string();
  }
  // Builds a path without touching the disk, so it also serves for files that are meant to be
  // missing.
  std::string path(const std::string& name = "") const { return (root_ / name).string(); }

 private:
  std::filesystem::path root_;
};

// The short way for tests that need no user matrix: it reads the paths to the end with the
// identity in its place.
std::vector<CellRecord> recordsOfPaths(const std::vector<std::string>& paths,
                                       InputFormat format = InputFormat::automatic) {
  InputFiles files(paths, format, TransformMatrix::identity());
  return recordsOf(files);
}

// Reads a compressed file and its plain twin the same way and expects equal records. The plain
// reading is the standard, so changes to a fixture need no new numbers here, but both files of a
// pair must be changed together.
TEST(InputFiles, CompressedFilesAreReadAsTheirContentsNamedWithoutGz) {
  struct Case {
    const char* compressed;
    const char* plain;
    // The format passed for both files of the pair.
    InputFormat format;
  } cases[] = {
      {"entries.pdb.gz", "entries.pdb", InputFormat::automatic},
      {"molecules.cif.gz", "molecules.cif", InputFormat::automatic},
      // No extension but .gz: the decompressed content says SHELX.
      {"glycine-shelx.gz", "glycine.ins", InputFormat::automatic},
      // A forced format reads the decompressed bytes too.
      {"entries.pdb.gz", "entries.pdb", InputFormat::pdb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compressed);
    const std::vector<CellRecord> compressed = recordsOfPaths({fixture(c.compressed)}, c.format);
    const std::vector<CellRecord> plain = recordsOfPaths({fixture(c.plain)}, c.format);
    ASSERT_EQ(compressed.size(), plain.size());
    // The name without its .gz, copied into a string of its own because fixture() returns a
    // temporary.
    const std::string stem(withoutGzipSuffix(fixture(c.compressed)));
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(compressed[i].kind, plain[i].kind);
      EXPECT_EQ(compressed[i].message, plain[i].message);
      EXPECT_EQ(compressed[i].input.cell.a, plain[i].input.cell.a);
      EXPECT_EQ(compressed[i].input.cell.gamma, plain[i].input.cell.gamma);
      EXPECT_EQ(compressed[i].input.centring, plain[i].input.centring);
      // Places and ids name the contents: the file name without ".gz".
      const std::string line = plain[i].place.substr(plain[i].place.rfind(':'));
      // The line number comes from the plain twin and the file name from the stem: a record at
      // "entries.pdb:2" must have that same place when read from entries.pdb.gz.
      EXPECT_EQ(compressed[i].place, stem + line);
      // An id that begins with the fixture directory is made from the file's path, and the two
      // paths may differ, as with glycine-shelx.gz and glycine.ins. Ids taken from the contents
      // must agree.
      if (plain[i].id.rfind(fixture(""), 0) != 0) {
        EXPECT_EQ(compressed[i].id, plain[i].id);
      }
    }
  }
}

// Half of a valid gzip file opens normally and fails only while it is being read, so the error has
// to come through after reading has begun.
TEST(InputFiles, ACutGzipFileIsAFileError) {
  TempTree tree;
  const std::string whole = test::fixtureText("molecules.cif.gz");
  const std::string path = tree.write("cut.cif.gz", whole.substr(0, whole.size() / 2));
  const std::vector<CellRecord> records = recordsOfPaths({path});
  // The part decompressed before the break may already have given records. The error is therefore
  // looked for at the end, not at the beginning.
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().kind, RecordKind::fileError);
  EXPECT_EQ(records.back().message, "cannot be read: the gzip data ends early");
  // Only the start of the place is compared, as a line may follow the path. The path keeps its .gz
  // here, unlike the places of records from an intact file.
  EXPECT_EQ(records.back().place.substr(0, path.size()), path);
}

// Each text begins with something the reader must recognize at once: a column name, a number,
// data_, HEADER or TITL. A mark left in front would spoil that first word and with it the id, the
// centring or the whole record. LATT -7 gives C because in SHELX 7 is the C lattice and the minus
// sign only says that there is no inversion centre.
TEST(InputFiles, AByteOrderMarkIsLeftOutInEveryFormat) {
  struct Case {
    const char* name;
    const char* contents;
    const char* id;
    Centring centring;
  } cases[] = {
      {"t.csv", "id,a,b,c,alpha,beta,gamma,lattice\nx1,10,11,12,90,95,90,C\n", "x1", Centring::C},
      {"t", "lattice a b c alpha beta gamma\nI 10 11 12 90 95 90\n", "", Centring::I},
      {"c.dat", "10,11,12,90,95,90,F\n", "", Centring::F},
      {"b.cif",
       "data_blk\n_cell_length_a 10\n_cell_length_b 11\n_cell_length_c 12\n"
       "_cell_angle_alpha 90\n_cell_angle_beta 95\n_cell_angle_gamma 90\n"
       "_symmetry_space_group_name_H-M 'C 1 2/c 1'\n",
       "blk", Centring::C},
      {"e.pdb",
       "HEADER    HYDROLASE                               01-JAN-00   1XYZ\n"
       "CRYST1   10.000   79.100   37.900  90.00  90.00  90.00 I 4           8\n",
       "1XYZ", Centring::I},
      {"s.ins", "TITL bom test\nCELL 0.71 10 11 12 90 95 90\nLATT -7\n", "bom test", Centring::C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    // These three bytes are the byte order mark in UTF-8.
    const std::string path = tree.write(c.name, std::string("\xEF\xBB\xBF") + c.contents);
    const std::vector<CellRecord> records = recordsOfPaths({path});
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, RecordKind::cell) << records[0].message;
    EXPECT_EQ(records[0].id, c.id);
    EXPECT_EQ(records[0].input.centring, c.centring);
    EXPECT_EQ(records[0].input.cell.a, 10.0f);
  }
}

// Nothing to read is reported as a fileError, so a file cannot vanish from the output unnoticed.
// It covers zero bytes, blanks, a byte order mark alone, a comment alone and a table with a header
// but no rows, and a forced format as well as a detected one.
TEST(InputFiles, AnEmptyFileHoldsNoCellInEveryFormat) {
  struct Case {
    const char* name;
    const char* contents;
    InputFormat format;
  } cases[] = {
      {"e.cif", "", InputFormat::automatic},
      {"e.pdb", "", InputFormat::automatic},
      {"e.csv", "", InputFormat::automatic},
      {"e.ins", "", InputFormat::automatic},
      {"e.dat", "", InputFormat::automatic},
      {"e", "", InputFormat::automatic},
      {"b.dat", " \n\t\n", InputFormat::automatic},
      {"bom.cif", "\xEF\xBB\xBF", InputFormat::automatic},
      {"c.cif", "# nothing but a comment\n", InputFormat::automatic},
      {"h.csv", "id,a,b,c,alpha,beta,gamma\n", InputFormat::automatic},
      {"e.txt", "", InputFormat::pdb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    const std::string path = tree.write(c.name, c.contents);
    // The second file shows that reading goes on. In the last case it is read as PDB too, as the
    // format applies to both paths; this is why only its place is checked below and not its kind.
    const std::vector<CellRecord> records = recordsOfPaths({path, fixture("cells.dat")}, c.format);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records[0].kind, RecordKind::fileError);
    EXPECT_EQ(records[0].place, path);
    EXPECT_EQ(records[0].message, "holds no cell");
    // The next file is read.
    EXPECT_EQ(records[1].place.substr(0, fixture("cells.dat").size()), fixture("cells.dat"))
        << records[1].place;
  }
}

// The overlong line counts as a line and gives one record with its own number, so the lines after
// it keep their true numbers. The cases place it between rows, before "\r\n", and at the very
// start of a file.
TEST(InputFiles, ALineOverTheLimitIsAnErrorRecordAndTheRestOfTheFileIsRead) {
  // One character over the limit, and made of digits, so that it cannot be told from data by its
  // characters.
  const std::string longLine(LineSource::kMaxLine + 1, '9');
  // The row in front of these blanks has 20 characters, so the line comes to kMaxLine - 20 and
  // stays within the limit.
  const std::string atLimit(LineSource::kMaxLine - 40, ' ');
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::string> places;  // of the records, after the file's name
    // Index of the record that must be the error. The 9 in the second case lies beyond its single
    // record and so means that none is expected.
    size_t errorRecord;
  } cases[] = {
      {"t.csv",
       "id,a,b,c,alpha,beta,gamma\nr1,10,11,12,90,95,90\n" + longLine + "\nr3,10,11,12,90,95,90\n",
       {":2", ":3", ":4"},
       1},
      // A line just under the limit is read.
      {"u.csv", "id,a,b,c,alpha,beta,gamma\nr1,10,11,12,90,95,90" + atLimit + "\n", {":2"}, 9},
      {"d.dat",
       "10,11,12,90,95,90,P\n" + longLine + "\r\n10,11,12,90,95,90,C",
       {":1", ":2", ":3"},
       1},
      {"p.pdb",
       longLine + "\nCRYST1   79.100   79.100   37.900  90.00  90.00  90.00 P 43 21 2     8\n",
       {":1", ":2"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempTree tree;
    const std::string path = tree.write(c.name, c.contents);
    const std::vector<CellRecord> records = recordsOfPaths({path});
    ASSERT_EQ(records.size(), c.places.size());
    for (size_t i = 0; i < records.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(records[i].place, path + c.places[i]);
      if (i == c.errorRecord) {
        EXPECT_EQ(records[i].kind, RecordKind::readError);
        EXPECT_EQ(records[i].message,
                  "line " + c.places[i].substr(1) + " is longer than 16 MiB and is skipped");
      } else {
        EXPECT_EQ(records[i].kind, RecordKind::cell) << records[i].message;
      }
    }
  }
}

TEST(InputFiles, ATableWhoseHeaderLineIsOverTheLimitIsAFileError) {
  TempTree tree;
  const std::string path = tree.write(
      "h.csv", "# cells\n" + std::string(LineSource::kMaxLine + 1, 'a') + "\n1,2,3,90,90,90\n");
  const std::vector<CellRecord> records = recordsOfPaths({path, fixture("cells.dat")});
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0].kind, RecordKind::fileError);
  // This fileError carries a line after the path, because a certain line is the cause.
  EXPECT_EQ(records[0].place, path + ":2");
  EXPECT_EQ(records[0].message, "line 2 is longer than 16 MiB, and no header line comes before it");
  EXPECT_EQ(records[1].kind, RecordKind::cell);
}

TEST(InputList, DirectoriesGiveTheirFilesOfKnownExtensionsSortedAtAnyDepth) {
  TempTree tree;
  for (const char* name : {"d/b.cif", "d/a/x.pdb.GZ", "d/a/notes.txt", "d/C.csv", "d/z/y/deep.res",
                           "d/a b/e.ent", "d/noext", "other.dat"}) {
    tree.write(name, "x");
  }
  // A directory without files adds nothing to the list and is no error.
  std::filesystem::create_directories(tree.path("d/empty"));
  // "-" and a path that does not exist pass through unchanged. The missing one is reported later,
  // when InputFiles tries to open it.
  const std::vector<std::string> expanded =
      withDirectoriesExpanded({tree.path("other.dat"), tree.path("d"), "-", tree.path("none")});
  // The arguments keep their order, and sorting applies within a directory. It goes by character
  // codes: the capital C comes before a, and "a b/" before "a/" because a blank sorts before a
  // slash.
  const std::vector<std::string> expected = {tree.path("other.dat"),
                                             tree.path("d") + "/C.csv",
                                             tree.path("d") + "/a b/e.ent",
                                             tree.path("d") + "/a/x.pdb.GZ",
                                             tree.path("d") + "/b.cif",
                                             tree.path("d") + "/z/y/deep.res",
                                             "-",
                                             tree.path("none")};
  EXPECT_EQ(expanded, expected);
}

// By lines, a "\r" before the line end is dropped, empty lines are passed over, blanks at the
// start of a name are kept, and the last line needs no end.
TEST(InputList, PathsOneALineOrSeparatedByNul) {
  TempTree tree;
  const std::string lines = tree.write("list", "a.cif\r\n\nb c.pdb\n  d.csv\nlast.ins");
  EXPECT_EQ(readPathList(lines, false),
            (std::vector<std::string>{"a.cif", "b c.pdb", "  d.csv", "last.ins"}));
  // The length has to be given, since a string made from the literal alone would end at its first
  // NUL. sizeof counts the embedded NULs and also the closing one, which the - 1 takes off.
  const std::string nul = tree.write(
      "list0",
      std::string("a.cif\0line\nend.pdb\0\0x\r", sizeof "a.cif\0line\nend.pdb\0\0x\r" - 1));
  // With NUL as the separator, line ends are ordinary characters of a path: both "\n" and "\r" are
  // kept. The empty entry between the two NULs is dropped.
  EXPECT_EQ(readPathList(nul, true), (std::vector<std::string>{"a.cif", "line\nend.pdb", "x\r"}));
  // ADD_FAILURE() is reached only when no exception comes. An exception of another type is not
  // caught here and fails the test on its own.
  try {
    readPathList(tree.path("missing"), false);
    ADD_FAILURE() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the list " + tree.path("missing") + " cannot be opened: No such file or directory");
  }
}

}  // namespace
}  // namespace durnix::formats

namespace durnix::formats {
namespace {

// Every field a reader fills, for comparing two readings of the same record.
std::string describe(const CellRecord& r) {
  std::ostringstream text;
  // The kind is written as its number, since an enum class has no output operator of its own.
  text << static_cast<int>(r.kind) << '|' << r.id << '|' << r.place << '|' << r.message << '|';
  // parameter() and su are indexed alike, 0 to 5 for a, b, c, alpha, beta and gamma.
  for (size_t k = 0; k < 6; ++k) text << parameter(r.input.cell, k) << '(' << r.su[k] << ") ";
  text << centringLetter(r.input.centring) << '|';
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) text << r.input.userMatrix(i, j) << ' ';
  }
  // A record without a reported group adds nothing here, so present and absent give different
  // texts.
  if (r.reported) text << '|' << r.reported->symbol << '@' << r.reported->source;
  for (const std::string& note : r.notes) text << "|note " << note;
  for (const FileNotice& notice : r.notices)
    text << "|notice " << notice.verboseOnly << notice.text;
  return text.str();
}

// The batch program's workers read the rows of tables that the reading thread left to them:
// the records come out as they do when read whole, whatever the rows hold, also when they are
// read on another thread after their file's reader is gone.
TEST(InputFiles, RowsLeftToBeReadGiveTheSameRecordsAsRowsReadWhole) {
  TempTree tree;
  // The rows cover what could come out differently when read late: quotes around commas and line
  // breaks, "\r\n", uncertainties, missing fields, text for a number, an impossible angle, an
  // unknown letter, and a group symbol in place of a centring. The second file separates by blanks
  // and tabs, and its header differs, so a row must be read by the columns of its own file.
  const std::vector<std::string> paths = {
      tree.write("first.csv",
                 "# comments and blank lines come before the header\n\n"
                 "id,a,b,c,alpha,beta,gamma,centring,sg,note\n"
                 "plain, 10.1, 11.2(3), 12.3,90,91.5(10),90,C,,x\n"
                 "\"quoted, with a comma\",5,5,5,90,90,90,F,,\"on\ntwo lines\"\n"
                 "# a comment among the rows\n"
                 "rhombohedral,7,7,7,80,80,80,R,,\r\n"
                 "hexagonal,7,7,12,90,90,120,,R -3 c,\n"
                 "user,5,6,7,90,90,90,X,,\n"
                 "short,5,6,7\n"
                 "text,5,six,7,90,90,90,P,,\n"
                 "flat,5,6,7,90,180,90,P,,\n"
                 "edge,0,6,7,90,90,90,P,,\n"
                 "odd,5,6,7,90,90,90,Q,,\n"
                 "group,5,6,7,90,90,90,,x 1 2 3,\n"
                 "last,5,6,7,90,90,90,I,,"),
      tree.write("second.tsv",
                 "A B C ALPHA BETA GAMMA Bravais\n"
                 "  8.6  8.6  8.6  90 90 90  cI  \n"
                 "8.6\t8.6\t8.6\t90\t90\t90\thR\n"
                 "8.6 8.6 8.6 90 90\n"
                 "8.6 8.6 8.6 90 90 90 zz\n"),
      tree.write("third.csv", "a,b,c,alpha,beta,gamma\n3,4,5,90,90,90\n\"3\",4,5,90,90,90\n"),
  };
  // Differs from the identity, so the row "user" with centring X shows whether the matrix reaches
  // a row that is read later.
  TransformMatrix matrix;
  matrix(1, 2) = 1;
  matrix(2, 1) = 1;
  matrix(3, 3) = -1;
  // Descriptions from the ordinary reading, which serve as the standard for the deferred one.
  std::vector<std::string> whole;
  {
    InputFiles files(paths, InputFormat::automatic, matrix);
    // Set for both readings, because describe() includes the notices and these may depend on it.
    files.setVerbose(true);
    for (const CellRecord& record : recordsOf(files)) whole.push_back(describe(record));
  }
  std::vector<CellRecord> left;
  {
    InputFiles files(paths, InputFormat::automatic, matrix);
    files.setVerbose(true);
    files.setDeferredRows(true);
    // The records outlive files, which is destroyed at the closing brace. Whatever finishRecord()
    // needs of the header, the matrix and the settings must therefore be held by the record itself
    // or kept alive by it.
    left = recordsOf(files);
  }
  // A rowLine other than 0 marks a record whose row is still to be read.
  const auto isLeft = [](const CellRecord& r) { return r.rowLine != 0; };
  // The files hold 12, 4 and 2 rows, 18 together, and 16 of them must be left for later. Without
  // this count the test would also pass if nothing were deferred at all.
  EXPECT_EQ(std::count_if(left.begin(), left.end(), isLeft), 16);
  // The lambda holds left by reference. join() follows at once, so this thread does not touch the
  // vector while the other one changes it, and the results are complete before they are compared.
  std::thread([&] {
    // Called for records that were not deferred as well; these must come through unchanged.
    for (CellRecord& record : left) finishRecord(record);
  }).join();
  ASSERT_EQ(left.size(), whole.size());
  for (size_t n = 0; n < left.size(); ++n) {
    // finishRecord() has to clear the mark, or the record would still count as unread.
    EXPECT_EQ(left[n].rowLine, 0u);
    EXPECT_EQ(describe(left[n]), whole[n]) << "record " << n;
  }
}

}  // namespace
}  // namespace durnix::formats

// The reported space group resolved through the space-group tables: every way a file states
// it, the setting-free lattice, the unique axis, and symbols the tables do not know.
#include "screening/reported_group.h"

#include <gtest/gtest.h>

namespace durnix::screening {
namespace {

TEST(ReportedGroup, EveryWayAFileStatesIt) {
  struct Case {
    StatedGroup stated;
    int number;
    const char* system;
    const char* lattice;
    char centring;
    char uniqueAxis;
  };
  const Case cases[] = {
      {{"P 1 21/c 1", "_space_group_name_H-M_alt", {}, 0}, 14, "monoclinic", "mP", 'P', 'b'},
      // A short symbol names no setting: the unique axis is left to the cell.
      {{"P21/c", "_symmetry_space_group_name_H-M", {}, 0}, 14, "monoclinic", "mP", 'P', 0},
      {{"P 1 1 21/b", "_space_group_name_H-M_alt", {}, 0}, 14, "monoclinic", "mP", 'P', 'c'},
      {{"I 1 2/a 1", "_space_group_name_H-M_alt", {}, 0}, 15, "monoclinic", "mC", 'I', 'b'},
      {{"-P 2ybc", "_space_group_name_Hall", {}, 0}, 14, "monoclinic", "mP", 'P', 'b'},
      {{"-P 2xab", "_symmetry_space_group_name_Hall", {}, 0}, 14, "monoclinic", "mP", 'P', 'a'},
      {{"14", "_space_group_IT_number", {}, 0}, 14, "monoclinic", "mP", 'P', 0},
      {{"19", "_symmetry_Int_Tables_number", {}, 0}, 19, "orthorhombic", "oP", 'P', 0},
      {{"",
        "_space_group_symop_operation_xyz",
        {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"},
        0},
       14,
       "monoclinic",
       "mP",
       'P',
       'b'},
      {{"",
        "_symmetry_equiv_pos_as_xyz",
        {"x,y,z", "-x+1/2,-y,z+1/2", "x+1/2,-y+1/2,-z", "-x,y+1/2,-z+1/2"},
        0},
       19,
       "orthorhombic",
       "oP",
       'P',
       0},
      {{"P 21 21 21", "CRYST1", {}, 0}, 19, "orthorhombic", "oP", 'P', 0},
      {{"C 2 2 21", "_symmetry.space_group_name_H-M", {}, 0}, 20, "orthorhombic", "oC", 'C', 0},
      {{"A b a 2", "_space_group_name_H-M_alt", {}, 0}, 41, "orthorhombic", "oC", 'A', 0},
      {{"I 41/a m d", "_space_group.name_H-M_full", {}, 0}, 141, "tetragonal", "tI", 'I', 0},
      // The tables' C- and F-centred tetragonal settings are the primitive and body-centred
      // lattices on axes turned by 45 degrees.
      {{"C 4 2 2", "_space_group_name_H-M_alt", {}, 0}, 89, "tetragonal", "tP", 'C', 0},
      {{"F 4/m m m", "_space_group_name_H-M_alt", {}, 0}, 139, "tetragonal", "tI", 'F', 0},
      {{"R -3 c", "_space_group_name_H-M_alt", {}, 0}, 167, "trigonal", "hR", 'R', 0},
      {{"R 3 :R", "_space_group_name_H-M_alt", {}, 0}, 146, "trigonal", "hR", 'P', 0},
      {{"P 3 2 1", "CRYST1", {}, 0}, 150, "trigonal", "hP", 'P', 0},
      {{"P 63/m m c", "_space_group_name_H-M_alt", {}, 0}, 194, "hexagonal", "hP", 'P', 0},
      {{"F m -3 m", "_space_group_name_H-M_alt", {}, 0}, 225, "cubic", "cF", 'F', 0},
      {{"I a -3", "_space_group_name_H-M_alt", {}, 0}, 206, "cubic", "cI", 'I', 0},
      // SHELX: SYMM lists neither the inversion (LATT > 0) nor the centring (|LATT|).
      {{"", "LATT/SYMM", {"-X, 1/2+Y, 1/2-Z"}, 1}, 14, "monoclinic", "mP", 'P', 'b'},
      {{"", "LATT/SYMM", {"X, -Y, 1/2+Z"}, -7}, 9, "monoclinic", "mC", 'C', 'b'},
      {{"", "LATT/SYMM", {}, -1}, 1, "triclinic", "aP", 'P', 0},
      {{"", "LATT/SYMM", {}, 1}, 2, "triclinic", "aP", 'P', 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stated.source + " " + c.stated.symbol);
    const ReportedGroup group = resolveReportedGroup(c.stated);
    ASSERT_TRUE(group.known) << group.note;
    EXPECT_EQ(group.symbol, c.stated.symbol);
    EXPECT_EQ(group.source, c.stated.source);
    EXPECT_EQ(group.number, c.number);
    EXPECT_EQ(group.system, c.system);
    EXPECT_EQ(group.lattice, c.lattice);
    EXPECT_EQ(group.centring, c.centring);
    EXPECT_EQ(group.uniqueAxis, c.uniqueAxis);
    EXPECT_EQ(group.note, "");
  }
}

TEST(ReportedGroup, AnUnknownGroupIsANote) {
  struct Case {
    StatedGroup stated;
    const char* note;
  };
  const Case cases[] = {
      {{"X 1 2 3", "_space_group_name_H-M_alt", {}, 0}, "space group not in the tables: X 1 2 3"},
      {{"999", "_space_group_IT_number", {}, 0}, "space group not in the tables: 999"},
      {{"", "_space_group_symop_operation_xyz", {"x,y,z", "-x,-y,z", "y,x,z"}, 0},
       "symmetry operators of no space group in the tables"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stated.symbol);
    const ReportedGroup group = resolveReportedGroup(c.stated);
    EXPECT_FALSE(group.known);
    EXPECT_EQ(group.note, c.note);
    EXPECT_EQ(group.lattice, "");
  }
  // Text that is no operator at all.
  const ReportedGroup bad = resolveReportedGroup({"", "_symmetry_equiv_pos_as_xyz", {"x,y,w"}, 0});
  EXPECT_FALSE(bad.known);
  EXPECT_EQ(bad.note.rfind("space group not read: ", 0), 0u) << bad.note;
  const ReportedGroup hall = resolveReportedGroup({"-Q 2ybc", "_space_group_name_Hall", {}, 0});
  EXPECT_FALSE(hall.known);
  EXPECT_EQ(hall.note.rfind("space group not read: ", 0), 0u) << hall.note;
}

}  // namespace
}  // namespace durnix::screening

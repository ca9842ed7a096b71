// The space group a record states, resolved with gemmi's space-group tables.
#pragma once

#include <string>
#include <vector>

namespace durnix::screening {

// The space group as read from a record.
struct StatedGroup {
  std::string symbol;  // Hermann-Mauguin or Hall symbol or a number, as written
  // Where it came from: the CIF item ("_space_group_name_H-M_alt", "_space_group_name_Hall",
  // "_space_group_IT_number", "_space_group_symop_operation_xyz", ...), "CRYST1" or "LATT/SYMM".
  std::string source;
  std::vector<std::string> operators;  // "x,y,z" triplets, when the group is given by them
  int shelxLatt = 0;  // SHELX LATT with SYMM: the centring code, negative: no inversion
};

// How the group was given, from its source.
enum class StatedKind { hermannMauguin, hall, number, operators };
StatedKind statedKind(const StatedGroup& stated);

struct ReportedGroup {
  std::string symbol;
  std::string source;
  bool known = false;   // resolved in the tables
  int number = 0;       // International Tables number
  std::string system;   // "triclinic" .. "cubic", trigonal and hexagonal apart
  std::string lattice;  // the Bravais type without setting: aP, mP, mC, oP, oC, oI, oF, tP,
                        // tI, hP, hR, cP, cI, cF
  char centring = 'P';  // the centring of the setting: P, A, B, C, I, F, R (hexagonal axes)
  bool rhombohedralAxes = false;  // a rhombohedral group on rhombohedral axes
  // The unique axis of a monoclinic group, 'a', 'b' or 'c', when the setting states it (a full
  // Hermann-Mauguin symbol, a Hall symbol or the operators); 0 otherwise.
  char uniqueAxis = 0;
  std::string note;  // why the group is not known
};

ReportedGroup resolveReportedGroup(const StatedGroup& stated);

}  // namespace durnix::screening

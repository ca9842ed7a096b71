// The space group a record states, resolved with gemmi's space-group tables.
#include "screening/reported_group.h"

#include <algorithm>
#include <gemmi/symmetry.hpp>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include "screening/gemmi_guard.h"

namespace durnix::screening {
namespace {

bool contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

// The whitespace-separated parts of a symbol.
std::vector<std::string> partsOf(const std::string& symbol) {
  std::istringstream in(symbol);
  std::vector<std::string> parts;
  for (std::string part; in >> part;) parts.push_back(part);
  return parts;
}

const gemmi::SpaceGroup* byOperators(const StatedGroup& stated) {
  // The identity first, once: it is where the centring translations are gathered.
  std::vector<gemmi::Op> ops{gemmi::Op::identity()};
  for (const std::string& triplet : stated.operators) {
    if (!plausibleTriplet(triplet)) throw std::invalid_argument("not an operator: " + triplet);
    const gemmi::Op op = gemmi::parse_triplet(triplet).wrap();
    if (op != gemmi::Op::identity()) ops.push_back(op);
  }
  if (stated.shelxLatt != 0) {
    // SHELX lists neither the centring translations nor the inversion: LATT gives them.
    static constexpr char kCentring[] = {'P', 'P', 'I', 'R', 'F', 'A', 'B', 'C'};
    const int code = stated.shelxLatt < 0 ? -stated.shelxLatt : stated.shelxLatt;
    if (code > 7) throw std::invalid_argument("LATT out of range");
    const std::vector<gemmi::Op> listed = ops;
    if (stated.shelxLatt > 0) {
      for (const gemmi::Op& op : listed) ops.push_back({op.negated_rot(), op.tran});
    }
    const std::vector<gemmi::Op> withInversion = ops;
    for (const gemmi::Op::Tran& shift : gemmi::centring_vectors(kCentring[code])) {
      if (shift == gemmi::Op::Tran{0, 0, 0}) continue;
      for (const gemmi::Op& op : withInversion) ops.push_back(op.add_centering(shift));
    }
  }
  gemmi::GroupOps group = gemmi::split_centering_vectors(ops);
  std::sort(group.cen_ops.begin(), group.cen_ops.end());
  group.cen_ops.erase(std::unique(group.cen_ops.begin(), group.cen_ops.end()), group.cen_ops.end());
  group.add_missing_elements();
  return gemmi::find_spacegroup_by_ops(group);
}

const gemmi::SpaceGroup* lookUp(const StatedGroup& stated, StatedKind kind) {
  switch (kind) {
    case StatedKind::hall:
      // Only the tables' own Hall symbols are read (gemmi's Hall parser is not safe on any
      // other text, see gemmi_guard.h).
      if (const gemmi::SpaceGroup* group = tableGroupOfHall(stated.symbol)) return group;
      throw std::invalid_argument("not a Hall symbol of the space-group tables");
    case StatedKind::operators:
      return byOperators(stated);
    case StatedKind::number:
    case StatedKind::hermannMauguin:
      break;
  }
  return gemmi::find_spacegroup_by_name(stated.symbol);
}

// The setting-free Bravais type of a group of the tables.
std::string latticeOf(const gemmi::SpaceGroup& group) {
  const char centring = group.centring_type();
  switch (group.crystal_system()) {
    case gemmi::CrystalSystem::Triclinic:
      return "aP";
    case gemmi::CrystalSystem::Monoclinic:
      return centring == 'P' ? "mP" : "mC";
    case gemmi::CrystalSystem::Orthorhombic:
      if (centring == 'A' || centring == 'B' || centring == 'C') return "oC";
      return std::string("o") + centring;
    case gemmi::CrystalSystem::Tetragonal:
      return centring == 'P' || centring == 'C' ? "tP" : "tI";
    case gemmi::CrystalSystem::Trigonal:
      return centring == 'R' || group.ext == 'R' ? "hR" : "hP";
    case gemmi::CrystalSystem::Hexagonal:
      return "hP";
    case gemmi::CrystalSystem::Cubic:
      break;
  }
  return std::string("c") + centring;
}

// The monoclinic unique axis of a table setting: the position of the symbol's part that is
// not 1 ("P 1 21/c 1": b).
char uniqueAxisOf(const gemmi::SpaceGroup& group) {
  const std::vector<std::string> parts = partsOf(group.hm);
  if (parts.size() != 4) return 0;
  for (size_t k = 1; k < 4; ++k) {
    if (parts[k] != "1") return static_cast<char>('a' + (k - 1));
  }
  return 0;
}

}  // namespace

StatedKind statedKind(const StatedGroup& stated) {
  if (!stated.operators.empty() || stated.shelxLatt != 0) return StatedKind::operators;
  if (contains(stated.source, "Hall")) return StatedKind::hall;
  if (contains(stated.source, "number") || contains(stated.source, "Int_Tables")) {
    return StatedKind::number;
  }
  return StatedKind::hermannMauguin;
}

namespace {

ReportedGroup resolve(const StatedGroup& stated) {
  ReportedGroup out;
  out.symbol = stated.symbol;
  out.source = stated.source;
  const StatedKind kind = statedKind(stated);
  const gemmi::SpaceGroup* group = nullptr;
  try {
    group = lookUp(stated, kind);
  } catch (const std::exception& e) {
    out.note = "space group not read: " + std::string(e.what());
    return out;
  }
  if (group == nullptr) {
    out.note = kind == StatedKind::operators ? "symmetry operators of no space group in the tables"
                                             : "space group not in the tables: " + stated.symbol;
    return out;
  }
  out.known = true;
  out.number = group->number;
  out.system = group->crystal_system_str();
  out.lattice = latticeOf(*group);
  out.centring = group->centring_type();
  out.rhombohedralAxes = group->ext == 'R';
  const bool settingStated =
      kind == StatedKind::hall || kind == StatedKind::operators ||
      (kind == StatedKind::hermannMauguin && partsOf(stated.symbol).size() == 4);
  if (out.system == "monoclinic" && settingStated) out.uniqueAxis = uniqueAxisOf(*group);
  return out;
}

}  // namespace

ReportedGroup resolveReportedGroup(const StatedGroup& stated) {
  // A collection states a few groups many times: each thread keeps the ones it resolved (a
  // bounded number, the tables' search being a walk through every setting).
  thread_local std::unordered_map<std::string, ReportedGroup> resolved;
  std::string key = stated.source + '\n' + stated.symbol + '\n' + std::to_string(stated.shelxLatt);
  for (const std::string& op : stated.operators) key += '\n' + op;
  if (const auto found = resolved.find(key); found != resolved.end()) return found->second;
  if (resolved.size() >= 4096) resolved.clear();
  return resolved.emplace(std::move(key), resolve(stated)).first->second;
}

}  // namespace durnix::screening

// The command line of durnix-batch.
#include "batch/options.h"

#include <sched.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <thread>

#include "formats/input_list.h"
#include "formats/line_source.h"
#include "formats/number_text.h"
#include "formats/option_limits.h"
#include "state/numbers.h"

namespace durnix::batch {
namespace {

constexpr const char* kDescription =
    "Determines the metrical symmetry of many crystal lattices: each FILE (\"-\" for standard\n"
    "input) is a Durnix data file, a table (CSV or blank-separated), a CIF or mmCIF, a PDB\n"
    "file or a SHELX .ins/.res file; its format follows the extension and the content.";

// A validator from a check that returns an error message, empty when the value is right.
CLI::Validator checked(std::function<std::string(const std::string&)> check) {
  // The check sees its text as const, so it can refuse a value but not rewrite it: the bound
  // variable receives the words as the user typed them.
  return CLI::Validator(std::move(check), "");
}

// How long a run may take before its progress line shows: the batch program's own setting.
constexpr OptionLimit kProgressAfterLimit{LimitKind::whole, 0, 86400, "0 to 86400"};

// A validator of a setting with its limits (formats/option_limits.h).
CLI::Validator within(const OptionLimit& limit) {
  // The limit is captured by copy because the validator runs later, inside app.parse. The options
  // held as text are converted after the parse through the same optionValue, so a value accepted
  // here is read there by the same rules.
  return checked([limit](const std::string& text) { return optionValue(limit, text).problem; });
}

// Every flag that --flag can select has to stand here: flagOfName searches this list and nothing
// else, so a flag left out would be refused as unknown.
constexpr screening::Flag kFlags[] = {screening::Flag::inconsistent, screening::Flag::higher,
                                      screening::Flag::pseudoHigher, screening::Flag::consistent,
                                      screening::Flag::unknown};

std::optional<screening::Flag> flagOfName(const std::string& name) {
  // The names are compared with those flagName gives, so their spelling is kept in one place; the
  // match is exact and case counts.
  for (screening::Flag flag : kFlags) {
    if (name == screening::flagName(flag)) return flag;
  }
  return std::nullopt;
}

}  // namespace

int defaultThreads() {
  // The cores this process may run on (taskset, a container's share), never more.
  cpu_set_t cores;
  // Pid 0 asks about the calling thread. Under "taskset -c 0-3" the count is 4 even on a machine
  // with 64 cores. The call can fail, for instance when the kernel's mask is larger than
  // cpu_set_t, and then the count below is used.
  if (sched_getaffinity(0, sizeof(cores), &cores) == 0 && CPU_COUNT(&cores) > 0) {
    return CPU_COUNT(&cores);
  }
  const unsigned all = std::thread::hardware_concurrency();
  // hardware_concurrency returns 0 when it cannot tell, and one thread is then the least a run can
  // use.
  return all == 0 ? 1 : static_cast<int>(all);
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  // The app keeps references to the variables bound below, so they must all live until app.parse
  // has returned.
  CLI::App app(kDescription, "durnix-batch");
  app.set_version_flag("--version", std::string("durnix-batch ") + DURNIX_VERSION);
  BatchOptions options;
  // Set before the parse, so that it stands unless --threads overwrites it.
  options.threads = defaultThreads();
  // The numbers with a fraction are kept as text, defaults included, and go through optionValue
  // after the parse; the help shows the defaults just as they are written here.
  std::string input = "auto", format = "text", levels = "all", criterion = "1.0", error = "0.1";
  std::string matrix;
  // 0 means that the option was not given; the code after the parse tests for values above 0.
  int super = 0, sub = 0;

  app.add_option("FILE", options.files, "input files; - is standard input")->type_name("");
  app.add_option("--input", input,
                 "the format of every input file: auto, data, table (csv), "
                 "cif (mmcif), pdb or shelx")
      ->check(checked([](const std::string& text) -> std::string {
        return inputFormatOfName(text) ? "" : "unknown input format \"" + text + "\"";
      }))
      ->type_name("FORMAT")
      ->capture_default_str();
  app.add_option("--format", format,
                 "the output: text, jsonl, csv or summary (one line a cell and a tally of "
                 "Bravais types)")
      ->type_name("FORMAT")
      ->check(CLI::IsMember({"text", "jsonl", "csv", "summary"}))
      ->capture_default_str();
  app.add_option("--levels", levels,
                 "all: the whole descent to lower symmetry; first: the first result only; "
                 "metric: down to the first \"metrically\" symmetric result")
      ->type_name("LEVELS")
      ->check(CLI::IsMember({"all", "first", "metric"}))
      ->capture_default_str();
  // Below a hundredth of a degree the single-precision axis test can no longer tell a row
  // pair within the criterion, and the classification builds degenerate cells from it.
  app.add_option("--criterion", criterion,
                 "the 2-axis criterion: direct and reciprocal rows within DEG degrees "
                 "(0.01 to 5)")
      ->type_name("DEG")
      ->check(within(kCriterionLimit))
      ->capture_default_str();
  app.add_option("--error", error,
                 "the experimental error: \"metrically\" within DEG degrees (at most 1)")
      ->type_name("DEG")
      ->check(within(kErrorLimit))
      ->capture_default_str();
  CLI::Option* superOption =
      app.add_option("--super", super, "super-cell search: stored matrices of determinant 2..N")
          ->type_name("N")
          ->check(within(kDeterminantLimit));
  CLI::Option* subOption =
      app.add_option("--sub", sub, "sub-cell search: stored matrices of determinant 1/2..1/N")
          ->type_name("N")
          ->check(within(kDeterminantLimit));
  // The exclusion works in both directions: giving both options is a parse error with status 2, so
  // at most one of super and sub is above 0 afterwards.
  superOption->excludes(subOption);
  app.add_option("--matrix", matrix,
                 "the user matrix m11,m12,...,m33 (row i: new axis i) for cells of centring X")
      ->check(checked([](const std::string& text) { return userMatrixValue(text).problem; }))
      ->type_name("M11,...,M33");
  app.add_option("--threads", options.threads, "analysing threads (default: every core)")
      ->type_name("N")
      ->check(within(kThreadsLimit));
  app.add_flag("--quiet", options.quiet, "no progress line on a terminal");
  int progressAfter = 1;
  app.add_option("--progress-after", progressAfter,
                 "the progress line shows once the run has taken S seconds")
      ->type_name("S")
      ->check(within(kProgressAfterLimit))
      ->capture_default_str();
  bool recursive = false, nulSeparated = false;
  std::string filesFrom;
  app.add_flag("-r,--recursive", recursive,
               "read the files of the known extensions under each directory FILE, at any depth, "
               "in sorted order");
  app.add_option("--files-from", filesFrom,
                 "read the paths of the input files from LIST (- for standard input), one a line")
      ->type_name("LIST");
  app.add_flag("-0,--null", nulSeparated, "the paths of --files-from are separated by NUL bytes");
  app.add_flag("--verbose", options.verbose,
               "say which columns the header of each table names, and other notices on input");

  std::string suK = "3", suFloor = "0.01", assumeSu;
  int samples = 0;
  bool prereduce = false;
  std::vector<std::string> flags;
  app.add_option("--su-k", suK,
                 "an axis fits within the s.u.s when its deviation is at most K sigma")
      ->type_name("K")
      ->check(within(kSuKLimit))
      ->capture_default_str();
  app.add_option("--su-floor", suFloor,
                 "... or at most DEG degrees, for s.u.s that are too small (at most 1)")
      ->type_name("DEG")
      ->check(within(kSuFloorLimit))
      ->capture_default_str();
  app.add_option("--assume-su", assumeSu,
                 "s.u.s for the records that have none: a,b,c (A), alpha,beta,gamma (degrees)")
      ->type_name("A,B,C,AL,BE,GA")
      ->check(checked([](const std::string& text) { return assumedUncertainties(text).problem; }));
  app.add_option("--stability-samples", samples,
                 "analyse N copies of each cell perturbed within its s.u.s (fixed seed)")
      ->type_name("N")
      ->check(within(kStabilitySamplesLimit));
  app.add_flag("--prereduce", prereduce,
               "reduce each cell in double precision before the analysis (for far settings); "
               "the matrices stay relative to the input cell");
  // The delimiter splits the value before the check runs, so "higher,unknown" becomes two entries
  // and each is looked up by itself.
  app.add_option("--flag", flags,
                 "write only the records whose flag is one of FLAGS: inconsistent, higher, "
                 "pseudo_higher, consistent, unknown")
      ->type_name("FLAGS")
      ->delimiter(',')
      ->check(checked([](const std::string& text) -> std::string {
        return flagOfName(text) ? "" : "unknown flag \"" + text + "\"";
      }));

  CommandLine result;
  // CLI11 reports help and version by exceptions that also derive from ParseError. Their handlers
  // must come first, or a request for help would end with status 2 and an error message.
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    result.out = app.help();
    return result;
  } catch (const CLI::CallForVersion& version) {
    result.out = std::string(version.what()) + "\n";
    return result;
  } catch (const CLI::ParseError& failure) {
    result.status = 2;
    result.err = std::string("durnix-batch: ") + failure.what() +
                 "\nRun with --help for more information.\n";
    return result;
  }
  // Fills the shared result and returns a copy of it, so that each rule below can refuse the
  // command line in one statement.
  auto wrong = [&](const std::string& text) {
    result.status = 2;
    result.err = "durnix-batch: " + text + "\nRun with --help for more information.\n";
    return result;
  };
  if (nulSeparated && filesFrom.empty()) return wrong("--null needs --files-from");
  if (!filesFrom.empty()) {
    // Both would read the same stream, and whichever came first would take the other's input. This
    // is tested before the list is opened, so nothing has been consumed yet.
    if (filesFrom == "-" &&
        std::find(options.files.begin(), options.files.end(), "-") != options.files.end()) {
      return wrong("standard input cannot be both the list of --files-from and an input file");
    }
    try {
      std::vector<std::string> listed = readPathList(filesFrom, nulSeparated);
      // The listed paths follow those of the command line, which therefore come first in the input
      // order.
      options.files.insert(options.files.end(), std::make_move_iterator(listed.begin()),
                           std::make_move_iterator(listed.end()));
    } catch (const InputError& failure) {
      return wrong(std::string("--files-from: ") + failure.what());
    }
  }
  // Done after the list is merged in, so that directories named in the list are expanded too.
  if (recursive) options.files = withDirectoriesExpanded(options.files);
  // Tested only now because FILE may be absent when --files-from supplies the paths.
  if (options.files.empty()) {
    result.status = 2;
    result.err =
        "durnix-batch: no input file (give - for standard input)\n"
        "Run with --help for more information.\n";
    return result;
  }
  // The option's check has already accepted a given name, so the optional holds a value. The
  // default "auto" does not pass through that check and must itself be a name that
  // inputFormatOfName knows.
  options.input = *inputFormatOfName(input);
  // Text is the fallback of this chain: a name added to the IsMember list but not here would be
  // accepted and silently give text output. The same holds for the levels below, where the
  // fallback is all.
  options.output.format = format == "jsonl"     ? OutputFormat::jsonl
                          : format == "csv"     ? OutputFormat::csv
                          : format == "summary" ? OutputFormat::summary
                                                : OutputFormat::text;
  options.output.levels = levels == "first"    ? Levels::first
                          : levels == "metric" ? Levels::metric
                                               : Levels::all;
  // Held as the console holds its criteria: stored single-precision values.
  options.analysis.axisCriterion = stored(optionValue(kCriterionLimit, criterion).value);
  options.analysis.experimentalError = stored(optionValue(kErrorLimit, error).value);
  // "--super 4" gives the super loop with limit 4, "--sub 3" the sub loop with limit 3. The limit
  // is a positive whole number either way; the loop kind tells whether it stands for N or 1/N.
  // With neither option both fields keep their defaults.
  if (super > 0 || sub > 0) {
    options.analysis.loop = super > 0 ? CellLoop::super : CellLoop::sub;
    options.analysis.determinantLimit = super > 0 ? super : sub;
  }
  // Without a cell loop the descent may end after its first result. In a loop it may not:
  // the next stored matrix carries on from the axes of the last pass, and its first result
  // must be the one of the whole descent.
  // The summary format looks for the first metric and the first pseudo result of the whole
  // descent.
  options.analysis.firstResultOnly = options.output.levels == Levels::first &&
                                     options.analysis.loop == CellLoop::none &&
                                     options.output.format != OutputFormat::summary;
  options.output.loop = options.analysis.loop;
  options.output.determinantLimit = options.analysis.determinantLimit;
  // Without --matrix the identity set in BatchOptions stays.
  if (!matrix.empty()) options.userMatrix = userMatrixValue(matrix).matrix;
  // This is a copy, so it has to follow every assignment to options.analysis above; a later change
  // would reach the analysis but not the writer.
  options.output.analysis = options.analysis;
  // A reference into options.output, so the assignments below land in the settings that the
  // writers receive.
  screening::ScreeningSettings& screen = options.output.screening;
  screen.suK = optionValue(kSuKLimit, suK).value;
  screen.suFloor = optionValue(kSuFloorLimit, suFloor).value;
  if (!assumeSu.empty()) screen.assumedSu = assumedUncertainties(assumeSu).su;
  screen.stabilitySamples = samples;
  screen.prereduce = prereduce;
  // Each name has passed the check of --flag, so the lookup cannot come back empty. Without --flag
  // nothing is added to the list, and a name given twice is added twice.
  for (const std::string& name : flags) options.output.onlyFlags.push_back(*flagOfName(name));
  options.progressAfter = std::chrono::seconds(progressAfter);
  result.options = options;
  return result;
}

}  // namespace durnix::batch

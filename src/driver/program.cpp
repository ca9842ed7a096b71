// One whole program run on a given terminal, as main and the tests start it.
#include "driver/program.h"

#include <memory>
#include <new>

#include "console/console.h"
#include "console/program_exit.h"
#include "driver/run_loop.h"
#include "pictures/number_format.h"
#include "state/program_state.h"

namespace durnix {

int runProgram(const std::string& commandLine, Terminal& terminal,
               const std::filesystem::path& directory, std::ostream& errors) {
  // The state record is large (the axis list alone holds 100 records): keep it off the stack.
  auto state = std::make_unique<ProgramState>();
  Console console(terminal, directory);
  int status = 0;
  try {
    runProgramLoop(*state, console, commandLine);
  } catch (const ProgramEnd& end) {
    status = end.status;
    if (status == kGuardExitStatus) {
      errors << "durnix: the reduction did not end (more than 2000 steps): "
                "Infinite loop in Krivy & Gruber algorithm!\n";
    }
  } catch (const FatalError& error) {
    console.finish();
    errors << fatalErrorLine(error);
    return kFatalExitStatus;
  } catch (const PictureOverflow& error) {
    console.finish();
    errors << fatalErrorLine(ErrorNumber::arithmeticOverflow, error.what());
    return kFatalExitStatus;
  } catch (const std::bad_alloc&) {
    console.finish();
    errors << fatalErrorLine(ErrorNumber::outOfMemory, "out of memory");
    return kFatalExitStatus;
  }
  console.finish();
  return status;
}

}  // namespace durnix

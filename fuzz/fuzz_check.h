// Checks shared by the fuzz targets: a broken invariant stops the run as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "console/program_exit.h"

namespace durnix::fuzz {

// Reports what went wrong and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

inline void check(bool holds, const char* what) {
  if (!holds) fail(what);
}

// The numbers of the program's fatal errors (the README's table).
inline bool isErrorNumber(int number) {
  for (ErrorNumber known :
       {ErrorNumber::arithmeticOverflow, ErrorNumber::outOfMemory, ErrorNumber::fileNotFound,
        ErrorNumber::deviceIo, ErrorNumber::inputPastEnd, ErrorNumber::fileAccess}) {
    if (number == static_cast<int>(known)) return true;
  }
  return false;
}

}  // namespace durnix::fuzz

// The two ways of ending the program from deep inside: a normal end and a fatal error.
#pragma once

#include <stdexcept>
#include <string>

namespace durnix {

// Thrown to end the program normally (the Q option, the end of scripted input, the
// reduction guard); main catches it, closes the files and restores the terminal.
struct ProgramEnd {
  int status = 0;
};

// Error numbers of fatal input, output and arithmetic errors.
enum class ErrorNumber : int {
  arithmeticOverflow = 6,
  outOfMemory = 7,
  fileNotFound = 53,
  deviceIo = 57,
  inputPastEnd = 62,
  fileAccess = 75,
};

// A fatal error: the program ends with a message that names the error number.
class FatalError : public std::runtime_error {
 public:
  FatalError(ErrorNumber number, const std::string& what)
      : std::runtime_error(what), number_(number) {}
  int number() const { return static_cast<int>(number_); }

 private:
  ErrorNumber number_;
};

// The line a fatal error ends the program with, on standard error: "durnix: error N: " and
// what failed, then a line end.
inline std::string fatalErrorLine(ErrorNumber number, const std::string& what) {
  return "durnix: error " + std::to_string(static_cast<int>(number)) + ": " + what + "\n";
}
inline std::string fatalErrorLine(const FatalError& error) {
  return fatalErrorLine(static_cast<ErrorNumber>(error.number()), error.what());
}

}  // namespace durnix

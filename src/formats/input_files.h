// The records of all input files, one after the other, in the order of the command line.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/input_format.h"
#include "formats/line_source.h"
#include "formats/readers.h"
#include "formats/record.h"

namespace durnix::formats {

class InputFiles {
 public:
  // "-" is standard input. `format` forces the format of every file unless automatic;
  // `userMatrix` goes to every record of centring X. Bytes read are added to `bytesRead`.
  InputFiles(std::vector<std::string> paths, InputFormat format, const TransformMatrix& userMatrix,
             std::atomic<uint64_t>* bytesRead = nullptr);
  ~InputFiles();

  // Fills `record` with the next record. A file that cannot be opened or read on gives one
  // record of kind fileError, and the next file is read. False after the last file.
  bool next(CellRecord& record);

  // Whether the records carry the notices meant for --verbose only (which columns a table's
  // header names, ...); by default they are dropped.
  void setVerbose(bool verbose) { verbose_ = verbose; }

  // Whether the rows that can be read apart from the file (RecordReader::deferRows) are left
  // to finishRecord, for a program that reads them on other threads. Off by default.
  void setDeferredRows(bool deferred) { deferredRows_ = deferred; }

  // The name of a file in places and messages ("<stdin>" for "-"; a compressed file without
  // its ".gz").
  static std::string displayName(const std::string& path);

 private:
  void open(const std::string& path);
  void fileFailed(CellRecord& record, const std::string& message, size_t line);

  std::vector<std::string> paths_;
  InputFormat format_;
  TransformMatrix userMatrix_;
  std::atomic<uint64_t>* bytesRead_;
  bool verbose_ = false;
  bool deferredRows_ = false;
  size_t nextPath_ = 0;
  size_t recordsOfFile_ = 0;
  std::string fileName_;  // in the places of records
  std::string filePath_;  // in file errors: the name as given
  std::unique_ptr<LineSource> source_;
  std::unique_ptr<RecordReader> reader_;
};

// The total size of the regular files among `paths`, for the progress line's time left; 0
// when any of them is standard input or not a regular file (its size is not known).
uint64_t knownInputSize(const std::vector<std::string>& paths);

}  // namespace durnix::formats

// Helpers of the batch program's tests: reading a text or a fixture into records.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "formats/line_source.h"
#include "formats/readers.h"
#include "formats/record.h"
#include "support/values.h"

namespace durnix::formats::test {

using ReaderFactory = std::function<std::unique_ptr<RecordReader>(LineSource&, std::string)>;

// Every record the reader gives for `contents`, read as the file `fileName`.
inline std::vector<CellRecord> readAll(const ReaderFactory& make, const std::string& contents,
                                       const std::string& fileName = "cells") {
  LineSource source(contents);
  const std::unique_ptr<RecordReader> reader = make(source, fileName);
  std::vector<CellRecord> records;
  CellRecord record;
  while (true) {
    record.reset();
    if (!reader->next(record)) break;
    records.push_back(record);
  }
  return records;
}

inline std::string fixture(const std::string& name) {
  return std::string(DURNIX_BATCH_FIXTURES) + "/" + name;
}

// The whole fixture file `name`.
inline std::string fixtureText(const std::string& name) {
  std::ifstream file(fixture(name), std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

using test_support::cellOf;

}  // namespace durnix::formats::test

namespace durnix::formats::test {

// The message of the InputError that reading `contents` throws; empty when none is thrown.
inline std::string inputErrorOf(const ReaderFactory& make, const std::string& contents) {
  try {
    readAll(make, contents);
  } catch (const InputError& error) {
    return error.what();
  }
  return "";
}

}  // namespace durnix::formats::test

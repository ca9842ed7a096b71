// Fuzz target: whole durnix-batch runs (runBatch) on one fuzzed input file, once in each output
// format, compared with one another.
//
// The input: byte 0 chooses the run, the rest is the file.
//   bits 0-2  the file name's extension: none (the content decides), .dat, .csv, .cif, .pdb,
//             .ins, .res, .txt
//   bit 3     --levels first
//   bit 4     the file given twice
//   bit 5     two analysing threads instead of one
//   bit 6     a super-cell search (--super 2); bit 7 a sub-cell search (--sub 2) instead
// Standard output and standard error of each run go to files of its scratch directory
// (sanitizer reports still reach the fuzzer's standard error).
//
// Checked: the exit status 0 or 1 (the command line is always right), the same in every
// format, and so is standard error; every message on it names the program, the last is the
// summary. Every jsonl line is a JSON object. The CSV is read by RFC 4180: every row has the
// header's number of fields, and the rows of one record (one a result, one for a record
// without results) follow one another. Across the formats: the same records in the same order
// (id, place, stored matrix, the input cell, the error and the reason for a skip), as many CSV
// rows as results, and one text block a record with its error line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_batch_run.h"
#include "fuzz_check.h"

namespace {

using durnix::fuzz::BatchRun;
using durnix::fuzz::check;
using durnix::fuzz::fail;
using nlohmann::json;

// One record as the jsonl output gives it.
struct Record {
  std::string id, place, error, skipped;
  bool hasError = false, hasSkipped = false;
  std::string storedMatrix;  // empty outside a cell loop
  std::vector<double> cell;  // the input cell; empty when none was read
  size_t results = 0;
};

std::string textOf(const json& value) { return value.is_null() ? "" : value.get<std::string>(); }

std::vector<Record> jsonRecords(const std::string& out) {
  std::vector<Record> records;
  for (const std::string& line : durnix::fuzz::lines(out)) {
    const json object = json::parse(line, nullptr, false);
    if (object.is_discarded() || !object.is_object())
      fail("a jsonl line that is not JSON: " + line);
    Record r;
    try {
      r.id = object.at("id").get<std::string>();
      r.place = object.at("place").get<std::string>();
      r.hasError = !object.at("error").is_null();
      r.error = textOf(object.at("error"));
      r.hasSkipped = !object.at("skipped").is_null();
      r.skipped = textOf(object.at("skipped"));
      if (object.contains("stored_matrix")) r.storedMatrix = object.at("stored_matrix").dump();
      const json& input = object.at("input");
      if (!input.is_null() && !input.at("cell").is_null()) {
        for (const json& value : input.at("cell")) r.cell.push_back(value.get<double>());
      }
      r.results = object.at("results").size();
    } catch (const json::exception& error) {
      fail(std::string("a jsonl object without its fields (") + error.what() + "): " + line);
    }
    records.push_back(std::move(r));
  }
  return records;
}

// The rows of a CSV text by RFC 4180: fields separated by commas, a field in double quotes may
// hold commas, line breaks and doubled quotes; rows end with CRLF or LF.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  size_t k = 0;
  while (k < text.size()) {
    if (text[k] == '"') {
      if (!field.empty()) fail("a CSV quote inside an unquoted field");
      ++k;
      while (true) {
        if (k >= text.size()) fail("a CSV quoted field without its closing quote");
        if (text[k] == '"') {
          if (k + 1 < text.size() && text[k + 1] == '"') {
            field += '"';
            k += 2;
            continue;
          }
          ++k;
          break;
        }
        field += text[k++];
      }
      if (k < text.size() && text[k] != ',' && text[k] != '\n' && text[k] != '\r') {
        fail("a CSV quoted field followed by more than a separator");
      }
      continue;
    }
    if (text[k] == ',') {
      row.push_back(std::move(field));
      field.clear();
      ++k;
    } else if (text[k] == '\n' || (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      k += text[k] == '\r' ? 2 : 1;
    } else {
      field += text[k++];
    }
  }
  check(row.empty() && field.empty(), "a CSV text whose last row has no line end");
  return rows;
}

bool printable(const std::string& text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

void compareCsv(const std::vector<Record>& records, const std::string& out) {
  const std::vector<std::vector<std::string>> rows = csvRows(out);
  check(!rows.empty(), "a CSV output without its header");
  const std::vector<std::string>& header = rows.front();
  auto column = [&](const char* name) {
    for (size_t k = 0; k < header.size(); ++k) {
      if (header[k] == name) return k;
    }
    fail(std::string("the CSV header has no column ") + name);
  };
  const size_t id = column("id"), place = column("place"), stored = column("stored_matrix"),
               error = column("error"), skipped = column("skipped"), a = column("input_a");
  size_t row = 1;
  for (const Record& record : records) {
    const size_t count = std::max<size_t>(record.results, 1);
    for (size_t n = 0; n < count; ++n, ++row) {
      if (row >= rows.size()) fail("fewer CSV rows than results, at " + record.id);
      const std::vector<std::string>& fields = rows[row];
      if (fields.size() != header.size()) {
        fail("a CSV row of " + std::to_string(fields.size()) + " fields under a header of " +
             std::to_string(header.size()) + ", at " + record.id);
      }
      if (fields[id] != record.id || fields[place] != record.place ||
          fields[stored] != record.storedMatrix) {
        fail("a CSV row of another record than jsonl's " + record.id + " at " + record.place +
             ": " + fields[id] + " at " + fields[place]);
      }
      if (fields[error] != record.error || fields[skipped] != record.skipped) {
        fail("CSV and jsonl differ on the error of " + record.id + ": \"" + fields[error] +
             "\" and \"" + record.error + "\"");
      }
      for (size_t p = 0; p < 6; ++p) {
        const std::string& text = fields[a + p];
        if (record.cell.empty()) {
          if (!text.empty()) fail("a CSV input cell where jsonl has none, at " + record.id);
          continue;
        }
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || value != record.cell[p]) {
          fail("CSV and jsonl differ on input parameter " + std::to_string(p) + " of " + record.id +
               ": " + text);
        }
      }
    }
  }
  if (row != rows.size()) fail("more CSV rows than results");
}

void compareText(const std::vector<Record>& records, const std::string& out) {
  // One block a record (the stored matrices of a loop share it), headed by its name and place.
  std::vector<std::string> headers, errors;
  for (const std::string& line : durnix::fuzz::lines(out)) {
    if (line.rfind("=== ", 0) == 0) headers.push_back(line);
    if (line.rfind("    error: ", 0) == 0) errors.push_back(line.substr(11));
  }
  size_t block = 0, error = 0;
  for (const Record& record : records) {
    // The later stored matrices of a loop are in the block of the first; a stop of the loop
    // is an error line there.
    if (record.storedMatrix.empty() || record.storedMatrix == "1") {
      if (block >= headers.size()) fail("fewer text blocks than records, at " + record.id);
      const std::string& header = headers[block++];
      // A record without an id of its own may be named by its place alone.
      const std::string named = "=== " + record.id + " (" + record.place + ")";
      if (printable(record.id) && printable(record.place) && header != named &&
          !(record.id == record.place && header == "=== " + record.place)) {
        fail("the text block " + header + " for the record " + record.id + " at " + record.place);
      }
    }
    if (!record.hasError) continue;
    if (error >= errors.size()) fail("the text lacks the error of " + record.id);
    if (printable(record.error) && errors[error] != record.error) {
      fail("the text has another error for " + record.id + ": " + errors[error] + " for " +
           record.error);
    }
    ++error;
  }
  if (error != errors.size()) fail("more errors in the text than in jsonl");
  if (block != headers.size()) fail("more text blocks than records");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  durnix::fuzz::keepSanitizerReportsOnStandardError();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  static const char* const kExtensions[] = {"",     ".dat", ".csv", ".cif",
                                            ".pdb", ".ins", ".res", ".txt"};
  const durnix::fuzz::ScratchDirectory directory;
  const std::filesystem::path input =
      directory.path() / (std::string("cells") + kExtensions[choice & 7]);
  std::ofstream(input, std::ios::binary)
      .write(reinterpret_cast<const char*>(data) + 1, static_cast<std::streamsize>(size - 1));

  std::vector<std::string> options = {"--threads", (choice & 32) != 0 ? "2" : "1"};
  if ((choice & 8) != 0) options.insert(options.end(), {"--levels", "first"});
  if ((choice & 64) != 0) {
    options.insert(options.end(), {"--super", "2"});
  } else if ((choice & 128) != 0) {
    options.insert(options.end(), {"--sub", "2"});
  }
  options.push_back(input.string());
  if ((choice & 16) != 0) options.push_back(input.string());

  BatchRun runs[3];
  const char* const formats[] = {"jsonl", "csv", "text"};
  for (int f = 0; f < 3; ++f) {
    std::vector<std::string> arguments = {"durnix-batch", "--quiet", "--format", formats[f]};
    arguments.insert(arguments.end(), options.begin(), options.end());
    runs[f] = durnix::fuzz::runBatchIn(directory.path(), arguments);
    if (runs[f].status != 0 && runs[f].status != 1) {
      fail(std::string(formats[f]) + ": exit status " + std::to_string(runs[f].status) +
           "; standard error: " + runs[f].err);
    }
    durnix::fuzz::checkMessages(runs[f].err);
  }
  for (int f = 1; f < 3; ++f) {
    if (runs[f].status != runs[0].status || runs[f].err != runs[0].err) {
      fail(std::string(formats[f]) + " and jsonl runs end differently: " + runs[f].err + " / " +
           runs[0].err);
    }
  }
  const std::vector<Record> records = jsonRecords(runs[0].out);
  compareCsv(records, runs[1].out);
  compareText(records, runs[2].out);
  return 0;
}

// The output formats: text for people, JSON Lines and CSV for scripts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/analysis.h"
#include "formats/json_record.h"
#include "formats/output_text.h"
#include "formats/record.h"

namespace durnix::batch {

// The batch program writes the formats layer's records with its text pieces.
using namespace durnix::formats;

enum class OutputFormat { text, jsonl, csv, summary };

// The fourteen Bravais types, in the order of Tally::bravais.
inline constexpr std::array<std::string_view, 14> kBravaisTypes = {
    "aP", "mP", "mC", "oP", "oC", "oI", "oF", "tP", "tI", "hR", "hP", "cP", "cI", "cF"};

// The output format and what every format's records need (the levels shown, the cell loop).
struct OutputSettings : RecordSettings {
  OutputFormat format = OutputFormat::text;
};

// What the records written add up to, for the summary and the exit status.
struct Tally {
  uint64_t records = 0;          // records written, error records included
  uint64_t analysed = 0;         // cells analysed to the end of their descent
  uint64_t results = 0;          // results written
  uint64_t errors = 0;           // records that could not be read or analysed, unreadable files
  uint64_t skipped = 0;          // records without a crystallographic cell
  uint64_t unreadableFiles = 0;  // files that could not be read (counted among the errors)
  // For the summary format: the stored matrices by the Bravais type of their first
  // "metrically" symmetric result (kBravaisTypes order), the last place for none.
  std::array<uint64_t, 15> bravais{};

  void add(const Tally& other) {
    for (size_t k = 0; k < bravais.size(); ++k) bravais[k] += other.bravais[k];
    records += other.records;
    analysed += other.analysed;
    results += other.results;
    errors += other.errors;
    skipped += other.skipped;
    unreadableFiles += other.unreadableFiles;
  }
};

class RecordWriter {
 public:
  explicit RecordWriter(const OutputSettings& settings) : settings_(settings) {}
  virtual ~RecordWriter() = default;

  // What comes before the first record (the CSV header).
  virtual void begin(TextBuffer& out) const;
  // What comes after the last record (the summary format's tally of Bravais types).
  virtual void end(const Tally& tally, TextBuffer& out) const;
  // Appends `record` with its analysis (null when it was not analysed) and counts it. A number
  // that is not finite turns the record into an error record, none of its numbers written.
  void write(const CellRecord& record, const Analysis* analysis, TextBuffer& out,
             Tally& tally) const;

 protected:
  // Appends the record: with its analysis (of one stored matrix or more) and, when the
  // settings ask for it, its screening, or (analysis null) as an error record with `error`, or
  // as a skipped record. May throw NonFiniteNumber.
  virtual void writeRecord(const CellRecord& record, const Analysis* analysis,
                           const screening::RecordScreening* screened, std::string_view error,
                           TextBuffer& out) const = 0;

  // The results of a stored matrix that the levels setting shows.
  size_t shownResults(const CellAnalysis& cell) const {
    return formats::shownResults(cell, settings_.levels);
  }
  // The position of a stored matrix in the cell loop (1, 2, ...), as the console numbers it.
  int loopPosition(const CellAnalysis& cell) const {
    return formats::loopPosition(cell, settings_);
  }
  bool inLoop() const { return settings_.loop != CellLoop::none; }

  OutputSettings settings_;
};

std::unique_ptr<RecordWriter> makeWriter(const OutputSettings& settings);

}  // namespace durnix::batch

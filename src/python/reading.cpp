// The records of a file or a text through the formats layer's readers, and their analyses.
#include "python/reading.h"

#include <memory>
#include <string>
#include <vector>

#include "formats/input_files.h"
#include "formats/input_format.h"
#include "formats/readers.h"
#include "python/arguments.h"
#include "python/objects.h"
#include "python/parallel.h"

namespace durnix::python {
namespace {

// The records of one file (through InputFiles, as the batch program reads it) or of a text in
// memory (its format from the content unless given).
class RecordSource {
 public:
  // Exactly one of files_ and text_ is set, and next() chooses its path by that. Any kind other
  // than "path" makes value the text itself. InputFiles receives the matrix here, while for a text
  // next() puts it into the records.
  RecordSource(const std::string& kind, const std::string& value, formats::InputFormat format,
               const TransformMatrix& userMatrix)
      : format_(format), userMatrix_(userMatrix) {
    if (kind == "path") {
      files_ = std::make_unique<formats::InputFiles>(std::vector<std::string>{value}, format,
                                                     userMatrix);
    } else {
      text_ = std::make_unique<formats::LineSource>(value);
    }
  }

  // The next record; false at the end.
  bool next(formats::CellRecord& record) {
    // InputFiles handles formats, errors and the end by itself; everything below concerns a text
    // in memory.
    if (files_) return files_->next(record);
    if (done_) return false;
    try {
      // Opened on the first call and inside the try, so that a text of unknown format yields a
      // file-error record and not an exception from the constructor.
      if (!reader_) open();
      // The caller may pass the same record again, so what an earlier call left in it is cleared
      // before the reader fills it.
      record.reset();
      if (reader_->next(record)) {
        // Only a cell of centring X is transformed by the user matrix; other records keep what the
        // reader gave them.
        if (record.kind == formats::RecordKind::cell && record.input.centring == Centring::X) {
          record.input.userMatrix = userMatrix_;
        }
        return true;
      }
    } catch (const formats::InputError& error) {
      // As InputFiles reports a file that cannot be read on: one record, and the end.
      record.reset();
      record.kind = formats::RecordKind::fileError;
      record.id = kTextName;
      record.place = kTextName;
      // Until a line has been counted, the place stays the bare text name.
      if (text_->lineNumber() > 0) formats::setPlace(record, kTextName, text_->lineNumber());
      record.message = error.what();
      // The error record still returns true; the next call then finds done_ set and returns false,
      // so an error is reported once.
      done_ = true;
      return true;
    }
    done_ = true;
    return false;
  }

 private:
  static constexpr const char* kTextName = "<text>";

  // Settles the format, then makes its reader. A format given by the caller is taken without
  // looking at the content.
  void open() {
    formats::InputFormat format = format_;
    if (format == formats::InputFormat::automatic) {
      const std::string_view head = text_->head(32);
      const std::optional<formats::InputFormat> found = formats::formatOfContent(head);
      // Only a start with something in it can be of unknown format. An empty text, or one whose
      // first 32 characters are blank, goes on as the data format; a start of unrecognised words
      // throws, and next() turns that into a record.
      if (!found && head.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        throw formats::InputError("is in no format this program reads (give it with format=)");
      }
      format = found.value_or(formats::InputFormat::data);
    }
    switch (format) {
      case formats::InputFormat::table:
        reader_ = formats::makeTableReader(*text_, kTextName);
        break;
      case formats::InputFormat::cif:
        reader_ = formats::makeCifReader(*text_, kTextName);
        break;
      case formats::InputFormat::pdb:
        reader_ = formats::makePdbReader(*text_, kTextName);
        break;
      case formats::InputFormat::shelx:
        reader_ = formats::makeShelxReader(*text_, kTextName);
        break;
      case formats::InputFormat::data:
      // automatic has been replaced above; naming it here keeps the switch complete.
      case formats::InputFormat::automatic:
        reader_ = formats::makeDataFileReader(*text_, kTextName);
        break;
    }
  }

  formats::InputFormat format_;
  TransformMatrix userMatrix_;
  std::unique_ptr<formats::InputFiles> files_;
  std::unique_ptr<formats::LineSource> text_;
  // Reads from *text_, so it is declared after it: members are destroyed in reverse order, and the
  // reader goes first.
  std::unique_ptr<formats::RecordReader> reader_;
  bool done_ = false;
};

// None asks for detection from the content. A value that is not a string ends in the same error as
// an unknown name, so 5 gives "format 5 is not one of ...".
formats::InputFormat formatOf(const py::object& format) {
  if (format.is_none()) return formats::InputFormat::automatic;
  if (PyUnicode_Check(format.ptr())) {
    if (const auto found = formats::inputFormatOfName(format.cast<std::string>())) return *found;
  }
  throw ArgumentError("format " + py::repr(format).cast<std::string>() +
                      " is not one of data, table, csv, cif, mmcif, pdb, shelx");
}

// An iterator over the records of a source.
class RecordIterator {
 public:
  explicit RecordIterator(std::unique_ptr<RecordSource> source) : source_(std::move(source)) {}

  py::object next() {
    formats::CellRecord record;
    if (!source_ || !source_->next(record)) {
      // Frees the source as soon as it is exhausted, without waiting for Python to drop the
      // iterator. Later calls find it null and raise StopIteration again, as the iterator protocol
      // requires.
      source_.reset();
      throw py::stop_iteration();
    }
    return recordObject(std::move(record));
  }

 private:
  std::unique_ptr<RecordSource> source_;
};

// Format and matrix are checked before the source is made, so a wrong argument raises here and not
// at the first record.
RecordIterator readRecords(const std::string& kind, const std::string& value,
                           const py::object& format, const py::object& matrix) {
  const formats::InputFormat inputFormat = formatOf(format);
  const TransformMatrix userMatrix =
      matrix.is_none() ? TransformMatrix::identity() : matrixOf(matrix);
  return RecordIterator(std::make_unique<RecordSource>(kind, value, inputFormat, userMatrix));
}

// Works in three stages: it reads all records on the calling thread, analyses them on several
// threads, and wraps them for Python. The result keeps the order of the file, because each
// analysis stays at its record's index.
py::list analyseFile(const std::string& kind, const std::string& value, const py::object& format,
                     const py::object& threads, const py::object& criterion,
                     const py::object& error, const py::object& levels, const py::object& super,
                     const py::object& sub, const py::object& matrix) {
  const formats::InputFormat inputFormat = formatOf(format);
  const AnalysisOptions options = optionsOf(criterion, error, levels, super, sub, matrix);
  const int threadCount = threadsOf(threads);
  RecordSource source(kind, value, inputFormat, options.userMatrix);
  std::vector<SharedRecord> records;
  while (true) {
    auto analysed = std::make_shared<AnalysedRecord>();
    if (!source.next(analysed->record)) break;
    // Must come before analyseRecord, which takes the screening settings from here.
    analysed->settings = recordSettingsOf(options);
    records.push_back(std::move(analysed));
  }
  // Chunks of 16: 40 records give [0, 16), [16, 32) and [32, 40). Each index belongs to one chunk
  // and the vector no longer changes, so the threads need no lock for the records.
  forEachChunk(records.size(), 16, threadCount, [&](size_t, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
      analyseRecord(*records[i], options.settings);
      // In a cell loop the caller needs the objects at once (one a stored matrix).
      if (options.settings.loop != CellLoop::none) records[i]->json();
    }
  });
  // forEachChunk has taken the GIL back by now, which making Python objects requires.
  py::list analyses;
  for (const SharedRecord& analysed : records) analyses.append(recordHandle(analysed));
  return analyses;
}

}  // namespace

void defineReading(py::module_& module) {
  py::class_<RecordIterator>(module, "RecordIterator", "The records of a file, one at a time.")
      .def("__iter__", [](RecordIterator& self) -> RecordIterator& { return self; })
      .def("__next__", &RecordIterator::next);
  // No argument has a default here or below, so the caller passes every one, with None for a
  // format or matrix not given.
  module.def("read", &readRecords, py::arg("kind"), py::arg("value"), py::arg("format"),
             py::arg("matrix"));
  module.def("analyse_file", &analyseFile, py::arg("kind"), py::arg("value"), py::arg("format"),
             py::arg("threads"), py::arg("criterion"), py::arg("error"), py::arg("levels"),
             py::arg("super"), py::arg("sub"), py::arg("matrix"));
}

}  // namespace durnix::python

/*
 * Puts a report together in steps that build on one another. The current tape is looked up before
 * the scan, because its record count goes into it; the tapes then feed one FigureBuilder and share
 * one TapeJournals. Open tabs are read only when a selected tape is the current one. Names come
 * last, since the operators to look up are known only from the figures and the tabs.
 */
#include "report/report.h"

#include "report/operator_names.h"
#include "report/tape_scan.h"
#include "shared/base/errors.h"
#include "shared/base/text.h"
#include "shared/records/status_file.h"
#include "shared/records/status_record.h"

namespace velp::report {
namespace {

struct CurrentTape {
  std::string name;
  long count = 0;
};

// The tape stat.dat names, without the blanks or zero bytes that pad it.
std::optional<CurrentTape> ReadCurrentTape(std::vector<std::string>* notes) {
  try {
    const StatusRecord status = ReadStatus();
    std::string name = status.Text(StatusRecord::kTapeName);
    // The length 2 is needed: without it the literal would end at its zero byte and only blanks
    // would be trimmed.
    name.erase(name.find_last_not_of(std::string(" \0", 2)) + 1);
    if (name.empty()) return std::nullopt;
    return CurrentTape{name, status.Int(StatusRecord::kRecordCount)};
  } catch (const Error& e) {
    // A missing stat.dat just means no current tape; other errors also leave a note.
    if (e.number() != kErrFileNotFound) {
      notes->push_back(std::string(e.what()) + "; no tape is taken for the current one");
    }
    return std::nullopt;
  }
}

}  // namespace

Report BuildReport(const std::vector<std::string>& names, const DateRange& range,
                   const Site& /*site*/) {
  Report report;
  TapeSelection selection = SelectTapes(names, range);
  report.notes = std::move(selection.notes);
  const std::optional<CurrentTape> current = ReadCurrentTape(&report.notes);
  FigureBuilder builder;
  TapeJournals journals;
  for (const TapeSource& tape : selection.tapes) {
    // Stays empty for a tape that is not the current one.
    std::optional<long> count;
    if (current && EqualsIgnoringCase(tape.file_name, current->name)) {
      count = current->count;
      report.current_tape = tape.file_name;
    }
    ScanTape(tape, count, journals, builder, &report.notes, &report.journal_faults);
  }
  report.figures = builder.Take();
  for (const std::string& fault : report.journal_faults) report.notes.push_back(fault);
  for (const std::string& remark : report.figures.remarks) report.notes.push_back(remark);
  if (report.current_tape) {
    report.open_tabs = ReadOpenTabs();
    for (const std::string& note : report.open_tabs->notes) report.notes.push_back(note);
  }
  // An operator may be added several times; the names go into a map, so a repeat only costs
  // another read.
  std::vector<int> numbers;
  for (const auto& [op, tally] : report.figures.operators) numbers.push_back(op);
  for (const auto& [op, tally] : report.figures.tips_by_operator) numbers.push_back(op);
  for (const auto& [key, tally] : report.figures.operator_exceptions) numbers.push_back(key.first);
  if (report.open_tabs) {
    for (const OpenTab& tab : report.open_tabs->tabs) numbers.push_back(tab.op);
  }
  // Without operators PASSWORD.DAT is not opened, so it cannot add a note.
  if (!numbers.empty()) {
    OperatorNames names_read = ReadOperatorNames(numbers);
    report.operator_names = std::move(names_read.names);
    for (const std::string& note : names_read.notes) report.notes.push_back(note);
  }
  return report;
}

}  // namespace velp::report

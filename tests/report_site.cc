/*
 * Builds the files of a small bar's site in a temporary directory, runs velpreport there and takes
 * its CSV apart again. The line functions give single tape records with fixed amounts; a test puts
 * them in a vector and hands it to ReportSite, which writes the tape, status, operator and tab
 * files under its directory. Journals go through the program's own Journal class, with the site
 * installed for the length of the call. RowsOf builds on ReadCsv and keeps the rows of the
 * sections a test asks for.
 */
#include "tests/report_site.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/io/site.h"
#include "shared/records/operator_record.h"
#include "tests/support/line_record.h"
#include "tests/support/site_records.h"

namespace velp::report_test {

CheckLineRecord Opening(std::string_view amount, std::string_view time) {
  CheckLineRecord r = MakeTapeLine({.cls = "P",
                                    .op = 1,
                                    .quantity = 0,
                                    .price = "0",
                                    .tax = "0",
                                    .amount = std::string(amount),
                                    .description = "Open Tape",
                                    .time = std::string(time),
                                    .code = "98",
                                    .check = std::nullopt});
  // The remark is set on the finished record, apart from the fields passed to MakeTapeLine.
  r.SetText(CheckLineRecord::kRemark, "Open Tape");
  return r;
}

CheckLineRecord TwoPints() {
  // The price is that of the whole line, not of one pint: 7 + .42 = 7.42 for two. Fields not named
  // here keep MakeTapeLine's defaults.
  return MakeTapeLine({.quantity = 2, .price = " 7", .tax = " .42", .amount = " 7.42"});
}

CheckLineRecord Lime() {
  return MakeTapeLine({.tax = " 0", .amount = " 0", .description = "Lime", .condiment = "COND"});
}

CheckLineRecord BarBurger(int check) {
  return MakeTapeLine({.cls = "f",
                       .op = 4,
                       .price = " 9.5",
                       .tax = " .57",
                       .amount = " 10.07",
                       .description = "Bar Burger",
                       .time = "2105",
                       .check = check,
                       .table = 12});
}

CheckLineRecord CashOut() {
  // The amount is positive although the cash leaves the drawer, unlike the overring below, which
  // carries its own minus sign.
  return MakeTapeLine({.cls = "C",
                       .op = 2,
                       .tax = "0",
                       .amount = " 20",
                       .description = "Cash Out Drawer",
                       .time = "2200",
                       .code = "  "});
}

CheckLineRecord Overring() {
  return MakeTapeLine({.cls = "O",
                       .tax = "0",
                       .amount = "-5",
                       .description = "Overring",
                       .time = "2210",
                       .code = "  "});
}

CheckLineRecord CancelledPint(int check) {
  return MakeTapeLine({.cls = "Z", .time = "2230", .code = "05", .check = check});
}

ReportSite::ReportSite() {
  // Path works here because dir_ and the temporary directory it is taken from are members, set up
  // before this body runs.
  std::filesystem::create_directory(Path("tapes"));
  std::filesystem::create_directory(Path("PROD"));
}

void ReportSite::WriteTape(const std::string& name, const std::vector<CheckLineRecord>& records,
                           std::string_view tail) const {
  testing::WriteRecords(Path("tapes/" + name), records, tail);
}

void WriteJournalIn(const std::string& dir, const std::string& tape, const std::string& station,
                    const std::vector<std::vector<JournalEntry>>& steps) {
  // Both guards last until the function returns: the tape is named relative to the site, so the
  // working directory and the installed site must be in place for Create and for every Append.
  const testing::ScopedCwd cwd(dir);
  Site here;
  here.directory = dir;
  const ScopedSite installed(here);
  const std::string dos_name = "tapes\\" + tape;
  // At least one step is needed, since at(0) throws on an empty list. The opening is stamped 17:00
  // and all later steps 20:15.
  Journal j = std::move(
      Journal::Create(dos_name, "", station, {2026, 12, 23, 17, 0, 0}, steps.at(0)).journal);
  for (size_t i = 1; i < steps.size(); ++i) {
    j.Append(JournalStep(steps[i], station, {2026, 12, 23, 20, 15, 0}));
  }
}

void ReportSite::WriteJournal(const std::string& tape,
                              const std::vector<std::vector<JournalEntry>>& steps) const {
  WriteJournalIn(dir_, tape, "BAR1", steps);
}

void ReportSite::WriteStatus(const std::string& tape, long count) const {
  testing::WriteStatus(Path("stat.dat"), tape, count, 1);
}

void ReportSite::WriteOperators(const std::vector<std::pair<int, std::string>>& operators) const {
  std::vector<OperatorRecord> records;
  for (const auto& [number, name] : operators) {
    while (static_cast<int>(records.size()) < number) records.push_back(OperatorRecord::Free());
    // Operator n is record n, at index n - 1, so numbers start at 1. The vector only grows, so
    // operators may come in any order; a number given twice keeps the last name.
    records[static_cast<size_t>(number - 1)] =
        testing::Operator("secret" + std::to_string(number), 3, name);
  }
  testing::WriteRecords(Path("PASSWORD.DAT"), records);
}

void ReportSite::WriteTab(int table, int op, const std::vector<CheckLineRecord>& lines) const {
  CheckLineRecord header = CheckLineRecord::EmptyTabHeader();
  header.SetInt(CheckLineRecord::kOperator, op);
  // The header is record 1 and the lines follow from record 2, so three lines make record 5 the
  // next free one.
  header.SetInt(CheckLineRecord::kProductPage, static_cast<double>(lines.size() + 2));
  std::vector<CheckLineRecord> records{header};
  records.insert(records.end(), lines.begin(), lines.end());
  testing::WriteRecords(Path("PROD/tab" + std::to_string(table) + ".chk"), records);
}

testing::RunResult ReportSite::Run(const std::vector<std::string>& args) const {
  testing::RunOptions options;
  options.cwd = dir_;
  // Cleared so that drive settings in the environment of whoever runs the tests do not reach the
  // program.
  options.unset_env = {"VELP_DRIVE_C", "VELP_DRIVE_G"};
  return testing::RunProgram(std::string(VELP_BIN_DIR) + "/velpreport", args, options);
}

std::optional<std::vector<std::vector<std::string>>> ReadCsv(std::string_view text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  size_t i = 0;
  // Each pass reads one field and the comma or CR LF after it, so a row always has at least one
  // field; an empty line gives one empty field.
  while (i < text.size()) {
    if (text[i] == '"') {  // a quoted field runs to the quote that is not doubled
      ++i;
      for (;;) {
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '"') {
          // Looks one character ahead: "" inside quotes is a quote of the text, while a single one
          // closes the field.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field += text[i++];
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        if (text[i] == '"') return std::nullopt;
        field += text[i++];
      }
    }
    // A field that ends at the end of the text lands in the last branch and is refused: compare
    // from the end position sees an empty string, not CR LF.
    if (i < text.size() && text[i] == ',') {
      row.push_back(std::move(field));
      field.clear();
      ++i;
    } else if (text.compare(i, 2, "\r\n") == 0) {
      row.push_back(std::move(field));
      field.clear();
      rows.push_back(std::move(row));
      row.clear();
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  // Reached with a row still open when the text stops right after a comma, as in "a,". Empty text
  // passes and gives no rows.
  if (!row.empty() || !field.empty()) return std::nullopt;
  return rows;
}

std::vector<std::vector<std::string>> RowsOf(const std::string& csv,
                                             const std::set<std::string>& sections) {
  const std::optional<std::vector<std::vector<std::string>>> rows = ReadCsv(csv);
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // the loop then runs over an empty list.
  EXPECT_TRUE(rows.has_value()) << csv;
  std::vector<std::vector<std::string>> kept;
  for (const auto& row : rows.value_or(std::vector<std::vector<std::string>>{})) {
    if (sections.contains(row[0])) kept.push_back(row);
  }
  return kept;
}

}  // namespace velp::report_test

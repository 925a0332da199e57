// The tape export: a file of CheckLineRecords (a register tape or a tab file) as comma-delimited
// text in testqa.dat, one line of 23 quoted columns for each record from 2 to the end of the
// file.
#ifndef VELP_TAPEEXPORT_EXPORT_H_
#define VELP_TAPEEXPORT_EXPORT_H_

#include <ostream>
#include <string>
#include <string_view>

#include "shared/records/checkline_record.h"

namespace velp::tapeexport {

inline constexpr char kProgramName[] = "velpconv";
inline constexpr char kOutputFileName[] = "testqa.dat";

// The 23 columns of one record, quoted and separated by commas, without the line end.
// Copied columns keep their bytes, with a double quote written twice; numbers are written by
// the number-to-text rule, padded to the column's width and never cut.
std::string ExportLine(const CheckLineRecord& record);

// Writes the lines of the records of `dos_path`, each ended with CR LF, to the file `output`
// anew: streamed through a temporary file that is renamed over it at the end, so a failure
// leaves an existing `output` as it was. Memory stays the same whatever the size of the input.
// Throws Error: 53 or 76 for a missing input (which is not created), 62 for a file without
// record 1, 75 for an unreadable one or one that is no regular file; FileShapeError for a file
// that is not a whole number of records. Nothing is written for a refused input.
void ExportFile(std::string_view dos_path, std::string_view output);

// Exports the file named by `arg` to testqa.dat in the current directory. Returns the exit
// status: 0, or 1 after one line on `err` naming the program, the file and the error.
int RunExport(std::string arg, std::ostream& err);

}  // namespace velp::tapeexport

#endif  // VELP_TAPEEXPORT_EXPORT_H_

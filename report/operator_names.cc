/*
 * Looks up operators by record number, and turns an Error into a note.
 */
#include "report/operator_names.h"

#include "shared/base/errors.h"
#include "shared/io/recordfile.h"
#include "shared/records/operator_record.h"

namespace velp::report {

OperatorNames ReadOperatorNames(const std::vector<int>& numbers) {
  OperatorNames out;
  try {
    const RecordFile file = RecordFile::Open(kOperatorFileName, OperatorRecord::kSize, {});
    for (int n : numbers) {
      OperatorRecord r;
      if (n < 1 || !file.Read(n, r.span()) || r.IsFree()) continue;
      std::string name = r.Text(OperatorRecord::kName);
      // On an all-blank name the search gives npos, and npos + 1 is 0, so everything is erased.
      name.erase(name.find_last_not_of(' ') + 1);
      out.names[n] = name;
    }
  } catch (const Error& e) {
    // A failure half-way drops the names already read, so the note holds for all operators.
    out.names.clear();
    out.notes.push_back(std::string(e.what()) + "; operators are shown without names");
  }
  return out;
}

}  // namespace velp::report

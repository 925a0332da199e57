// The redo file: "VELPREDO", the record count and size (4-byte little-endian each), the
// records, then a 64-bit FNV-1a hash of everything before it. A file of any other length or
// hash was cut short while it was written and is dropped.
#include "shared/records/tab_redo.h"

#include <sys/stat.h>

#include <cstring>

#include "shared/base/kill_point.h"
#include "shared/records/payment_redo.h"
#include "shared/records/redo_file.h"

namespace velp {
namespace {

constexpr char kMagic[] = "VELPREDO";
constexpr size_t kMagicBytes = 8;
constexpr size_t kHeadBytes = kMagicBytes + 8;
constexpr size_t kHashBytes = 8;
// Far more than a tab holds; a longer redo file is not one of ours.
constexpr size_t kMaxRecords = 32767;

std::string Encode(const std::vector<CheckLineRecord>& records) {
  std::string out(kMagic, kMagicBytes);
  redo::PutLE(&out, records.size(), 4);
  redo::PutLE(&out, CheckLineRecord::kSize, 4);
  for (const CheckLineRecord& r : records) {
    out.append(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
  }
  return redo::Seal(std::move(out));
}

// The records of a whole redo file; false for one cut short or damaged.
bool Decode(const std::string& bytes, std::vector<CheckLineRecord>* records) {
  std::string body;
  if (!redo::Unseal(bytes, &body)) return false;
  if (body.size() < kHeadBytes) return false;
  if (body.compare(0, kMagicBytes, kMagic, kMagicBytes) != 0) return false;
  const uint64_t count = redo::GetLE(body, kMagicBytes, 4);
  const uint64_t size = redo::GetLE(body, kMagicBytes + 4, 4);
  if (size != CheckLineRecord::kSize || count == 0 || count > kMaxRecords) return false;
  if (body.size() != kHeadBytes + count * size) return false;
  records->resize(count);
  for (size_t i = 0; i < count; ++i) {
    std::memcpy((*records)[i].bytes.data(), body.data() + kHeadBytes + i * size, size);
  }
  return true;
}

bool ReadRedo(const std::string& path, std::string* out) {
  return redo::Read(path, kHeadBytes + kMaxRecords * CheckLineRecord::kSize + kHashBytes, out);
}

// Writes the records into the tab in one pass and puts them on disk with one sync: until the
// redo file goes, it covers a tab written only in part.
void Apply(RecordFile& tab, const std::vector<CheckLineRecord>& records) {
  for (size_t n = 0; n < records.size(); ++n) {
    KillPoint();
    tab.WriteUnsynced(static_cast<long>(n + 1), records[n].span());
  }
  tab.Sync();
}

}  // namespace

std::string TabRedoPath(const std::string& tab_path) { return tab_path + ".redo"; }

bool HasTabRedo(const std::string& tab_path) {
  struct stat st;
  return lstat(TabRedoPath(tab_path).c_str(), &st) == 0 ||
         lstat(TabPaymentPath(tab_path).c_str(), &st) == 0;
}

void RewriteTab(RecordFile& tab, const std::vector<CheckLineRecord>& records) {
  if (records.empty()) return;
  const std::string redo = TabRedoPath(tab.path());
  redo::Write(redo, Encode(records));
  Apply(tab, records);
  redo::Remove(redo, true);
}

std::optional<std::vector<CheckLineRecord>> PendingTabRewrite(const std::string& tab_path) {
  std::string bytes;
  if (!ReadRedo(TabRedoPath(tab_path), &bytes)) return std::nullopt;
  std::vector<CheckLineRecord> records;
  if (!Decode(bytes, &records)) return std::nullopt;
  return records;
}

void ReplayTabRedo(RecordFile& tab) {
  const std::string redo = TabRedoPath(tab.path());
  std::string bytes;
  if (!ReadRedo(redo, &bytes)) return;
  std::vector<CheckLineRecord> records;
  if (Decode(bytes, &records)) Apply(tab, records);
  redo::Remove(redo, true);
}

}  // namespace velp

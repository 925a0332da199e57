// The redo file: "VELPREDO", the record count and size (4-byte little-endian each), the
// records, then a 64-bit FNV-1a hash of everything before it. A file of any other length or
// hash was cut short while it was written and is dropped.
#include "shared/records/tab_redo.h"

#include <sys/stat.h>

#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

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

static_assert(sizeof(CheckLineRecord) == CheckLineRecord::kSize &&
              std::is_trivially_copyable_v<CheckLineRecord>);

// The bytes of `records` as they lie in memory, one record after another: what the tab holds.
std::string_view BytesOf(std::span<const CheckLineRecord> records) {
  return {reinterpret_cast<const char*>(records.data()), records.size() * CheckLineRecord::kSize};
}

std::string Head(size_t count) {
  std::string out(kMagic, kMagicBytes);
  redo::PutLE(&out, count, 4);
  redo::PutLE(&out, CheckLineRecord::kSize, 4);
  return out;
}

// The records of a whole redo file, as a view into `bytes`; nullopt for one cut short or
// damaged.
std::optional<std::string_view> Decode(std::string_view bytes) {
  const std::optional<std::string_view> body = redo::SealedBody(bytes);
  if (!body || body->size() < kHeadBytes) return std::nullopt;
  if (body->compare(0, kMagicBytes, kMagic, kMagicBytes) != 0) return std::nullopt;
  const uint64_t count = redo::GetLE(*body, kMagicBytes, 4);
  const uint64_t size = redo::GetLE(*body, kMagicBytes + 4, 4);
  if (size != CheckLineRecord::kSize || count == 0 || count > kMaxRecords) return std::nullopt;
  if (body->size() != kHeadBytes + count * size) return std::nullopt;
  return body->substr(kHeadBytes);
}

bool ReadRedo(const std::string& path, std::string* out) {
  return redo::Read(path, kHeadBytes + kMaxRecords * CheckLineRecord::kSize + kHashBytes, out);
}

// Writes the records into the tab in one write and puts them on disk with one sync: until the
// redo file goes, it covers a tab written only in part.
void Apply(RecordFile& tab, std::string_view records) {
  KillPoint();
  tab.WriteRecordsUnsynced(1, {reinterpret_cast<const uint8_t*>(records.data()), records.size()});
  tab.Sync();
}

}  // namespace

std::string TabRedoPath(const std::string& tab_path) { return tab_path + ".redo"; }

bool HasTabRedo(const std::string& tab_path) {
  struct stat st;
  return lstat(TabRedoPath(tab_path).c_str(), &st) == 0 ||
         lstat(TabPaymentPath(tab_path).c_str(), &st) == 0;
}

void RewriteTab(RecordFile& tab, std::span<const CheckLineRecord> records) {
  if (records.empty()) return;
  const std::string redo = TabRedoPath(tab.path());
  const std::string head = Head(records.size());
  const std::string_view pieces[] = {head, BytesOf(records)};
  redo::WriteSealed(redo, pieces);
  Apply(tab, pieces[1]);
  redo::Remove(redo, true);
}

std::optional<std::vector<CheckLineRecord>> PendingTabRewrite(const std::string& tab_path) {
  std::string bytes;
  if (!ReadRedo(TabRedoPath(tab_path), &bytes)) return std::nullopt;
  const std::optional<std::string_view> body = Decode(bytes);
  if (!body) return std::nullopt;
  std::vector<CheckLineRecord> records(body->size() / CheckLineRecord::kSize);
  std::memcpy(records.data(), body->data(), body->size());
  return records;
}

void ReplayTabRedo(RecordFile& tab) {
  const std::string redo = TabRedoPath(tab.path());
  std::string bytes;
  if (!ReadRedo(redo, &bytes)) return;
  if (const std::optional<std::string_view> records = Decode(bytes)) Apply(tab, *records);
  redo::Remove(redo, true);
}

}  // namespace velp

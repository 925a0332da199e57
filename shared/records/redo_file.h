// The files that make a step of several records whole: a redo file holds the step's records,
// sealed with a 64-bit FNV-1a hash of all before it, and is on disk before the step touches
// the files it changes. A file of another length or hash was cut short while it was written
// and is dropped unread. The tab sort's redo file and the payment's redo record are such files.
#ifndef VELP_SHARED_RECORDS_REDO_FILE_H_
#define VELP_SHARED_RECORDS_REDO_FILE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velp::redo {

// Little-endian fields of a redo file.
void PutLE(std::string* out, uint64_t v, int bytes);
uint64_t GetLE(std::string_view in, size_t at, int bytes);

// A text field: its length (4 bytes) and its bytes.
void PutText(std::string* out, std::string_view text);

// Reads the fields of a body in order, from `start`; a read past its end makes it bad, and
// returns zeros or an empty text.
class BodyReader {
 public:
  BodyReader(const std::string& body, size_t start) : body_(body), at_(start) {}
  // Whether every read was whole and the body ends where the reads did.
  bool ok() const { return ok_ && at_ == body_.size(); }
  uint64_t Number();                   // 4 bytes
  std::string Text(size_t max_bytes);  // as PutText wrote it; a longer one makes it bad
  std::string Bytes(size_t n);
  void Into(std::span<uint8_t> out);  // out.size() bytes copied into `out`

 private:
  bool Has(uint64_t n);
  const std::string& body_;
  size_t at_;
  bool ok_ = true;
};

// `body` followed by its hash.
std::string Seal(std::string body);
// The body of a sealed file; false when the hash does not match or the file is too short.
bool Unseal(const std::string& bytes, std::string* body);
// The same, as a view into `bytes`, without a copy; nullopt for a file that is not sealed whole.
std::optional<std::string_view> SealedBody(std::string_view bytes);

// Reads the file at `path` into `out`; false when there is none. A file that is no regular
// file or is longer than `max_bytes` reads as empty, so it is dropped like a damaged one.
bool Read(const std::string& path, size_t max_bytes, std::string* out);

// Writes `bytes` as the file at `path` (never through a symlink found there) and puts it and
// its directory entry on disk. Throws Error; a file that failed is removed.
void Write(const std::string& path, const std::string& bytes);

// Writes `pieces` one after another, followed by the hash of them all, as the file at `path`,
// as Write does: the file Seal would make of them, without gathering them into one buffer.
void WriteSealed(const std::string& path, std::span<const std::string_view> pieces);

// Removes the file at `path`, and puts the removal on disk when `sync_directory` says so.
void Remove(const std::string& path, bool sync_directory);

// The files in the Linux directory `dir` whose redo file lies beside them: for each entry
// named FILE + `suffix` where FILE ends in `ending` (".chk"), the path of FILE.
std::vector<std::string> FilesWithRedo(const std::string& dir, std::string_view ending,
                                       std::string_view suffix);

}  // namespace velp::redo

#endif  // VELP_SHARED_RECORDS_REDO_FILE_H_

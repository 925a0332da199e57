// Fixed-length random-access record files, numbered from 1.
//
// A file opened for update takes an exclusive open-file-description lock on the whole file for
// as long as it is open, so another station's open fails at once with error 70. Read-only opens
// take no lock. A durable file (register tape, stat.dat, tab files) is on disk (fdatasync)
// before Write returns.
#ifndef VELP_SHARED_IO_RECORDFILE_H_
#define VELP_SHARED_IO_RECORDFILE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace velp {

struct OpenOptions {
  bool write = false;    // open for update (read and write), with the exclusive lock
  bool create = false;   // create a missing file (needs write); otherwise missing is error 53
  bool durable = false;  // fdatasync after every record written
};

class RecordFile {
 public:
  // Opens `dos_path` (translated by TranslatePath) with records of `record_size` bytes.
  // Throws Error: 53 missing file, 76 missing directory, 70 held by another open, 75 access or
  // not a regular file (a FIFO is refused at once, never waited on), and for update 75 for a
  // file that a symbolic link takes out of the site's directories (shared/io/site_bounds.h).
  static RecordFile Open(std::string_view dos_path, size_t record_size, OpenOptions options);

  RecordFile(RecordFile&& other) noexcept;
  RecordFile& operator=(RecordFile&& other) noexcept;
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  ~RecordFile();

  // Reads record n (from 1) into `out` (record_size bytes). A short last record reads as if
  // padded with zero bytes. Returns false, with `out` all zeros, when record n lies wholly
  // past the end of the file.
  bool Read(long n, std::span<uint8_t> out) const;

  // As Read, but a record wholly past the end is error 62.
  void ReadRequired(long n, std::span<uint8_t> out) const;

  // Reads as many whole records as `out` holds from record `first` on, in one read where the
  // file allows. Returns the number of records read: fewer at the end of the file, with a
  // short last record padded with zero bytes and counted; 0 from past the end.
  long ReadRecords(long first, std::span<uint8_t> out) const;

  // Writes record n (from 1); a gap before it is filled with zero bytes by the file system.
  // A write that fails (a full disk, a quota, an I/O error, a short write) leaves the file at
  // its length before the write, never with part of a record at its end.
  void Write(long n, std::span<const uint8_t> record);

  // Writes record n as Write does but without its sync, even on a durable file: a step of
  // several records that a redo file covers writes them all, then calls Sync once.
  void WriteUnsynced(long n, std::span<const uint8_t> record);

  // Writes `records`, whole records one after another, from record `first` on in one write,
  // failing as Write does; a durable file has them on disk before this returns.
  void WriteRecords(long first, std::span<const uint8_t> records);

  // As WriteRecords but without its sync, even on a durable file: a step that a redo file
  // covers writes its records, then calls Sync once.
  void WriteRecordsUnsynced(long first, std::span<const uint8_t> records);

  // Puts the records written so far on disk (fdatasync). Throws Error.
  void Sync();

  // Number of records, a short last one included.
  long Count() const;

  void Close();
  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  size_t record_size() const { return record_size_; }

 private:
  // Reads up to out.size() bytes from the start of record `first`; returns how many the file
  // held (fewer only at its end).
  size_t ReadAt(long first, std::span<uint8_t> out) const;

  RecordFile(int fd, std::string path, size_t record_size, bool durable);
  void WriteRecord(long n, std::span<const uint8_t> record, bool sync);

  int fd_ = -1;
  std::string path_;
  size_t record_size_ = 0;
  bool durable_ = false;
};

// Writes a whole file of text (lines already ended) anew, durably: through a temporary file of
// a fresh name beside it, renamed over it, so a reader sees the old file or the new one, and
// of two runs at once the later rename wins. Throws Error.
void WriteTextFile(std::string_view dos_path, std::string_view contents);

}  // namespace velp

#endif  // VELP_SHARED_IO_RECORDFILE_H_

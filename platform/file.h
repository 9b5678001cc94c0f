// The file layer in place of DOS files: names looked up ignoring case, "\" as
// a directory separator, DOS sharing modes as advisory locks, and every
// failure as a DOS error number.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class Access { Read, Write, ReadWrite };

// DOS sharing modes. DenyWrite takes a shared lock for as long as the file is
// open, DenyAll an exclusive one; Compatibility and DenyNone take none.
enum class Share { Compatibility, DenyNone, DenyWrite, DenyAll };

enum class LockKind { Shared, Exclusive };

// What the file layer has done to the disk, for tests and benchmarks: each
// creation, write, truncation, flush, rename and removal is reported once it
// is made, with the path it touched (and the new name of a rename), and so
// are a lock asked for, a lock had and a lock let go. A test records their order or kills
// the process there, as a power cut would; a benchmark times the locks and
// makes the flushes slow.
enum class FileOp {
  Create,
  Write,
  Truncate,
  Flush,
  FlushDirectory,
  Rename,
  Remove,
  LockAsked,
  Locked,
  Unlocked
};
struct FileOpsState {
  void (*Done)(FileOp op, std::string_view path, std::string_view to) = nullptr;
};
extern FileOpsState FileOps;

// The path as it exists on disk: "\" becomes "/", and each component that
// does not exist as spelt is matched against its directory ignoring case
// (ASCII letters). Components that match nothing keep their spelling, so a
// new file is created with the name the code uses.
std::string ResolvePath(std::string_view path);

// Files in this directory (the poll's own) are opened without following a
// final symbolic link: a link planted there would take the door's writes
// to another file. Such a link is kAccessDenied; links elsewhere are
// followed. PLEBISCAN_FOLLOW_LINKS=yes follows them here too; an empty
// dir is the current directory.
void SetOwnDirectory(std::string_view dir);
// Links are followed everywhere again.
void ClearOwnDirectory();

// The path made absolute against the current directory (as spelt); the
// path itself when that fails.
std::string FullPath(std::string_view path);

struct LockQueueAccess;

// An open file; closes itself, without a result: whoever wrote to it
// closes it with Close() to learn whether the data reached the disk.
// Every operation returns kNoError or a DOS error number, which the caller
// must look at. Offsets are bytes from the start.
class File {
 public:
  File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Only plain files open: a directory, FIFO or device is kAccessDenied.
  // Open an existing file.
  [[nodiscard]] uint16_t Open(std::string_view path, Access access,
                              Share share = Share::Compatibility);
  // Create a file, or truncate an existing one, for reading and writing.
  [[nodiscard]] uint16_t Create(std::string_view path, Share share = Share::Compatibility);
  // Create a temporary file afresh: a stale one of that name (or a link
  // planted there) is removed, then the file is created exclusively, so
  // nothing is written through a link.
  [[nodiscard]] uint16_t CreateNew(std::string_view path, Share share = Share::Compatibility);
  // Open for appending at the end, creating the file if it is missing.
  [[nodiscard]] uint16_t OpenAppend(std::string_view path, Share share = Share::Compatibility);
  [[nodiscard]] uint16_t Close();
  // Opens the path again with the same access (no create, truncate or
  // lock): for a file that another process has replaced by a rename.
  [[nodiscard]] uint16_t Reopen();
  // Renames the open file, replacing an existing target in one atomic
  // step; the file stays open under its new name.
  [[nodiscard]] uint16_t RenameTo(std::string_view to);
  // True when the path no longer names the open file (it was renamed over
  // or deleted). Else size, when given, gets the file's size from the same
  // look.
  bool Replaced(uint64_t* size = nullptr) const;

  bool IsOpen() const { return fd_ >= 0; }
  // The size the open saw (0 after a truncating one), before any lock it
  // took: what Size() would say at once after an open without a lock.
  uint64_t OpenedSize() const { return openedSize_; }
  int Descriptor() const { return fd_; }
  const std::string& Path() const { return path_; }

  // Reads exactly out.size() bytes; a short read is kDiskReadError (100).
  [[nodiscard]] uint16_t ReadAt(uint64_t offset, std::span<uint8_t> out);
  // Reads up to out.size() bytes; got holds how many arrived.
  [[nodiscard]] uint16_t ReadSomeAt(uint64_t offset, std::span<uint8_t> out, size_t& got);
  [[nodiscard]] uint16_t WriteAt(uint64_t offset, std::span<const uint8_t> data);
  [[nodiscard]] uint16_t Append(std::span<const uint8_t> data);
  [[nodiscard]] uint16_t Append(std::string_view text);
  [[nodiscard]] uint16_t Size(uint64_t& size) const;
  [[nodiscard]] uint16_t Truncate(uint64_t size);
  // Flushes the file's data to the disk.
  [[nodiscard]] uint16_t Sync();

  // Advisory lock on the whole file, waiting for other holders (up to a few
  // seconds, then kAccessDenied as a DOS sharing violation would give).
  // Waiters are served in the order they came, across processes (a queue
  // in shared memory, /dev/shm/plebiscan-queue-*, kept while the file is
  // open), not whoever asks again first. A lock held is let go before it is
  // taken again in the other kind.
  [[nodiscard]] uint16_t Lock(LockKind kind);
  [[nodiscard]] uint16_t Unlock();

 private:
  friend uint16_t WriteWholeFile(std::string_view path, std::string_view content, Share share);
  [[nodiscard]] uint16_t OpenWith(std::string_view path, int flags, Share share);
  // Closes without a result: the destructor, a replaced or failed open.
  void CloseQuietly();
  int fd_ = -1;
  // The open file's, as its lock queue is named.
  uint64_t device_ = 0;
  uint64_t inode_ = 0;
  uint64_t openedSize_ = 0;
  int accessFlags_ = 0;  // O_RDONLY, O_WRONLY or O_RDWR, plus O_APPEND
  std::string path_;
  std::unique_ptr<LockQueueAccess> queue_;  // from the first lock that queued
};

// Reads a text file line by line; a line ends in LF, CR LF or at the end of
// the file, and the line end is not part of the line.
class LineReader {
 public:
  explicit LineReader(File& file) : file_(file) {}
  // False at the end of the file or on an error (see Error()).
  bool Next(std::string& line);
  uint16_t Error() const { return error_; }

 private:
  File& file_;
  uint64_t offset_ = 0;
  std::string buffer_;
  size_t pos_ = 0;
  bool eof_ = false;
  uint16_t error_ = 0;
};

// True when a file (anything but a directory) of that name exists; it is
// not opened, so a file this process may not read exists too.
bool FileExists(std::string_view path);
// True when the file can be opened for reading (it is closed again at
// once): a missing or unreadable file or a directory is not. The whole name
// counts.
bool FileReadable(std::string_view path);
bool DirectoryExists(std::string_view path);
[[nodiscard]] uint16_t DeleteFile(std::string_view path);
// Renames, replacing an existing target in one atomic step.
[[nodiscard]] uint16_t RenameFile(std::string_view from, std::string_view to);
// Flushes a directory's entries (after a rename) to the disk.
[[nodiscard]] uint16_t SyncDirectory(std::string_view dir);
// The whole content of a file.
[[nodiscard]] uint16_t ReadWholeFile(std::string_view path, std::string& content);
// Makes content the whole of a file (created if missing) in one open: it is
// written over the old bytes and the rest is cut off. A file cut to nothing
// and written again would have ext4 start writing it out at its close, as
// for a file replaced that way, which costs a write to the disk each time.
[[nodiscard]] uint16_t WriteWholeFile(std::string_view path, std::string_view content,
                                      Share share = Share::Compatibility);
[[nodiscard]] uint16_t ChangeDirectory(std::string_view path);
// Takes away the lock queues (File::Lock) that no process has open any
// more: those of files whose last users were killed, which no later lock
// of the file takes away as the file is gone. Returns how many went.
int RemoveStaleLockQueues();
std::string CurrentDirectory();

}  // namespace platform

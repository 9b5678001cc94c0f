// DOS-style files on Linux: case-insensitive lookup, locks for sharing modes,
// DOS error numbers.
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/event_loop.h"

namespace platform {

FileOpsState FileOps;

namespace {

void Reported(FileOp op, std::string_view path, std::string_view to = {}) {
  if (FileOps.Done != nullptr) FileOps.Done(op, path, to);
}

// The type, size and identity of an open file (path "") or of a name, but
// not its times: a stat that reads them marks them as read, and the kernel
// then stamps the file's next write with a new fine-grained time, whose
// inode update makes the next flush a commit of the file system's journal
// as well, about twice the cost of flushing the data alone.
struct FileIdentity {
  bool Regular = false;
  uint64_t Size = 0;
  dev_t Device = 0;
  ino_t Inode = 0;
};

bool Identify(int fd, const char* path, FileIdentity& id) {
  struct statx sx;
  int flags = path[0] == '\0' ? AT_EMPTY_PATH : 0;
  if (statx(fd, path, flags, STATX_TYPE | STATX_SIZE | STATX_INO, &sx) != 0) return false;
  id.Regular = S_ISREG(sx.stx_mode);
  id.Size = sx.stx_size;
  id.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  id.Inode = sx.stx_ino;
  return true;
}

// What a directory held when it was last read, kept for the names looked
// for in it that do not exist as spelt: most are missing altogether, and
// the directory is not read again for each. The listing is used again only
// while the directory's change time, device and inode are as they were;
// one read in the same clock tick as the directory's last change may miss
// a change made in that tick too, so it is not used again.
struct DirectoryListing {
  std::vector<std::string> Names;
  dev_t Device = 0;
  ino_t Inode = 0;
  timespec Changed{};
  bool Trusted = false;
};
std::unordered_map<std::string, DirectoryListing> Listings;

bool SameDirectory(const DirectoryListing& listing, const struct stat& st) {
  return listing.Device == st.st_dev && listing.Inode == st.st_ino &&
         listing.Changed.tv_sec == st.st_ctim.tv_sec &&
         listing.Changed.tv_nsec == st.st_ctim.tv_nsec;
}

// Change times come from the coarse clock: a change later than this
// moment has a later one than any the directory has yet.
timespec CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}

// The names in dir (as on disk, "" for the current directory) as they are
// now; false when dir cannot be read. seen, when given, is the directory's
// stat taken since the moment now: what changes after it shows as a change
// to the listing, so the directory is not looked at once more.
bool ReadListing(const std::string& dir, timespec now, const struct stat* seen,
                 DirectoryListing& listing) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (seen != nullptr) {
    st = *seen;
  } else if (fstat(fd, &st) != 0) {
    ::close(fd);
    return false;
  }
  listing = {};
  alignas(dirent64) char buffer[32768];
  ssize_t got;
  while ((got = getdents64(fd, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      listing.Names.emplace_back(entry->d_name);
      at += entry->d_reclen;
    }
  }
  ::close(fd);
  if (got < 0) return false;
  listing.Device = st.st_dev;
  listing.Inode = st.st_ino;
  listing.Changed = st.st_ctim;
  listing.Trusted = st.st_ctim.tv_sec < now.tv_sec ||
                    (st.st_ctim.tv_sec == now.tv_sec && st.st_ctim.tv_nsec < now.tv_nsec);
  return true;
}

// The listing of dir as it is now: the one read before while nothing has
// changed there, else read afresh; nullptr when dir cannot be read.
const DirectoryListing* CurrentListing(const std::string& dir) {
  timespec now = CoarseNow();
  struct stat st;
  const struct stat* seen = nullptr;
  auto known = Listings.find(dir);
  if (known != Listings.end() && known->second.Trusted &&
      stat(dir.empty() ? "." : dir.c_str(), &st) == 0) {
    if (SameDirectory(known->second, st)) return &known->second;
    seen = &st;
  }
  DirectoryListing fresh;
  if (!ReadListing(dir, now, seen, fresh)) {
    Listings.erase(dir);
    return nullptr;
  }
  DirectoryListing& kept = Listings[dir];
  kept = std::move(fresh);
  return &kept;
}

// The entry of dir (as it is on disk, "" for the current directory) named
// name, or else the first whose name equals it ignoring ASCII case, or
// name itself; false when dir cannot be read.
bool MatchIgnoringCase(const std::string& dir, const std::string& name, std::string& found) {
  found = name;
  const DirectoryListing* listing = CurrentListing(dir);
  if (listing == nullptr) return false;
  bool matched = false;
  for (const std::string& entry : listing->Names) {
    if (entry == name) {
      found = name;
      break;
    }
    if (!matched && strcasecmp(entry.c_str(), name.c_str()) == 0) {
      found = entry;
      matched = true;
    }
  }
  return true;
}

// A path split at its slashes ("\" already made "/"), empty parts dropped.
struct PathParts {
  bool Absolute = false;
  bool TrailingSlash = false;
  std::vector<std::string> Names;
};

PathParts SplitPath(const std::string& spelt) {
  PathParts parts;
  parts.Absolute = spelt.starts_with('/');
  size_t pos = 0;
  while (pos < spelt.size()) {
    size_t slash = spelt.find('/', pos);
    if (slash == std::string::npos) slash = spelt.size();
    if (slash > pos) parts.Names.push_back(spelt.substr(pos, slash - pos));
    pos = slash + 1;
  }
  parts.TrailingSlash = !parts.Names.empty() && spelt.ends_with('/');
  return parts;
}

// The first count names as spelt, joined.
std::string JoinParts(const PathParts& parts, size_t count) {
  std::string path = parts.Absolute ? "/" : "";
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) path += '/';
    path += parts.Names[i];
  }
  return path;
}

// Directories spelt otherwise on disk, as they were found there: each is
// worked out once, not again for every file in it. An entry that no longer
// opens is worked out afresh.
std::unordered_map<std::string, std::string> MisspeltDirectories;

// The first count names as they are on disk, worked out from the end: a
// directory that opens as spelt is not looked at any further, so only the
// directories of a misspelt part are read. dirFound tells whether the
// directory of the last of them could be read.
std::string ResolveParts(const PathParts& parts, size_t count, bool& dirFound) {
  dirFound = true;
  if (count == 0) return parts.Absolute ? "/" : "";
  std::string dir = JoinParts(parts, count - 1);
  const std::string& name = parts.Names[count - 1];
  std::string found = name;
  if (name != "." && name != ".." && !MatchIgnoringCase(dir, name, found)) {
    auto known = MisspeltDirectories.find(dir);
    if (known != MisspeltDirectories.end() && MatchIgnoringCase(known->second, name, found)) {
      dir = known->second;
    } else {
      bool above;
      std::string onDisk = ResolveParts(parts, count - 1, above);
      dirFound = onDisk != dir && MatchIgnoringCase(onDisk, name, found);
      // (The search above may have added entries: known is not used again.)
      if (dirFound) {
        MisspeltDirectories[dir] = onDisk;
      } else {
        MisspeltDirectories.erase(dir);
      }
      dir = onDisk;
    }
  }
  if (dir.empty() || dir.ends_with('/')) return dir + found;
  return dir + '/' + found;
}

// "\" as "/".
std::string Spelt(std::string_view path) {
  std::string spelt(path);
  std::replace(spelt.begin(), spelt.end(), '\\', '/');
  return spelt;
}

// The spelt path that was not found, as it is on disk; dirFound as above.
std::string ResolveMissing(const std::string& spelt, bool& dirFound) {
  PathParts parts = SplitPath(spelt);
  std::string resolved = ResolveParts(parts, parts.Names.size(), dirFound);
  if (parts.TrailingSlash) resolved += '/';
  return resolved;
}

// The directory whose files are opened without following a final link
// (SetOwnDirectory), by device and inode so that any spelling of it counts.
struct OwnDirectoryState {
  bool Set = false;
  dev_t Device = 0;
  ino_t Inode = 0;
};
OwnDirectoryState OwnDirectory;

bool InOwnDirectory(const std::string& resolved) {
  if (!OwnDirectory.Set) return false;
  size_t slash = resolved.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : resolved.substr(0, slash);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && st.st_dev == OwnDirectory.Device &&
         st.st_ino == OwnDirectory.Inode;
}

// Opens without following a final link in the own directory (such a link
// is EACCES); elsewhere a link is followed.
int OpenFile(const std::string& path, int flags) {
  int fd = ::open(path.c_str(), flags | O_NOFOLLOW, 0666);
  if (fd >= 0 || errno != ELOOP) return fd;
  if (InOwnDirectory(path)) {
    errno = EACCES;
    return -1;
  }
  return ::open(path.c_str(), flags, 0666);
}

// How long an open waits for another node's lock before it reports the
// sharing violation; on the program's clock, so tests wait no real time.
constexpr int64_t kLockWaitMs = 5000;
// On the virtual clock a wait tries again at this interval of virtual time.
constexpr int kLockRetryMs = 20;
// A blocked wait is interrupted at least this often to look for a
// termination signal that came just before it blocked, and again at the
// shorter interval in case the timer's signal came before the wait began.
constexpr int64_t kLockTimerMs = 100;
constexpr int64_t kLockTimerRepeatMs = 5;
// How long a waiter waits for its forerunner in the queue to take up its
// place before it takes it for dead.
constexpr int64_t kForerunnerClaimMs = 50;

// The kernel wakes every waiter when a lock is let go and serves whoever
// asks first, which is most often the node that let go and at once locks
// again: waiters are served in no order and may starve. So lockers queue:
// each takes a ticket from a counter in shared memory (one object per file,
// named after its device and inode, while the file is open on some node)
// and holds the ticket's byte of that object until it has the lock. A
// waiter waits for the byte of the ticket before its own, so only the first
// in the queue waits for the lock itself, and the others follow in the
// order they came. Readers pass one after the other into a shared lock; a
// writer keeps the readers behind it out until it has had its turn. A node
// that dies or gives up lets its byte go, and the next one moves up.
//
// An open file keeps its queue mapped from its first lock until it is
// closed, so that a lock costs no more than the locks of the queue bytes
// and nothing of the queue is done while the lock is held. Each holder of
// the object holds a shared lock on its presence byte; who closes it takes
// the object away when that lock can be made exclusive, that is when no
// other process has it open, and so do RemoveStaleLockQueues for the
// objects of nodes that were killed.
constexpr off_t kLockedLength = off_t{1} << 62;
constexpr uint64_t kQueueBytes = 256;
constexpr off_t kPresenceByte = kQueueBytes;
constexpr std::string_view kQueuePrefix = "plebiscan-queue-";

// The counter and, for each queue byte, the ticket (plus 1) that last took
// it: a waiter waits on its forerunner's byte once the forerunner holds it.
struct LockQueue {
  std::atomic<uint64_t> NextTicket;
  std::atomic<uint64_t> Holder[kQueueBytes];
};
static_assert(std::atomic<uint64_t>::is_always_lock_free);

int SetLock(int fd, int command, short type, off_t start, off_t length) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = length;
  return fcntl(fd, command, &fl);
}

// Takes the object away when no other process holds it: the presence byte
// is had exclusively, and the name still stands for this object (nlink).
bool RemoveIfUnused(int fd, const std::string& name) {
  struct stat st;
  return SetLock(fd, F_OFD_SETLK, F_WRLCK, kPresenceByte, 1) == 0 && fstat(fd, &st) == 0 &&
         st.st_nlink > 0 && shm_unlink(name.c_str()) == 0;
}

// The queue object of the file with that device and inode.
std::string QueueName(uint64_t device, uint64_t inode) {
  return "/" + std::string(kQueuePrefix) + std::to_string(device) + "-" + std::to_string(inode);
}

}  // namespace

// The queue of an open file: its shared memory mapped, and the descriptor
// the queue bytes are locked through (the mapping keeps the open file too,
// so the bytes go once both are gone), in the process that opened it.
struct LockQueueAccess {
  std::string Name;
  LockQueue* Queue = nullptr;
  int Fd = -1;
  pid_t Owner = getpid();
  LockQueueAccess() = default;
  LockQueueAccess(const LockQueueAccess&) = delete;
  LockQueueAccess& operator=(const LockQueueAccess&) = delete;
  ~LockQueueAccess() {
    // A child process (a forked node or test) leaves the object to the
    // process it came from, which holds it through the same descriptor.
    if (Fd >= 0 && Owner == getpid()) RemoveIfUnused(Fd, Name);
    if (Queue != nullptr) munmap(Queue, sizeof(LockQueue));
    if (Fd >= 0) ::close(Fd);
  }
};

namespace {

// Opens the queue through existing, one of its name already open, or else
// opens or makes it, and takes its presence byte; an object that is being
// taken away is left for a new one of the name. Fails (no queue; the lock
// is then taken without one) where shared memory is not to be had.
bool OpenQueue(const std::string& name, int existing, LockQueueAccess& access) {
  access.Name = name;
  for (int attempt = 0; attempt < 1000 && access.Fd < 0; ++attempt) {
    int shm = existing >= 0 ? std::exchange(existing, -1)
                            : shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (shm < 0) return false;
    struct stat st;
    if (SetLock(shm, F_OFD_SETLK, F_RDLCK, kPresenceByte, 1) == 0 && fstat(shm, &st) == 0 &&
        st.st_nlink > 0) {
      access.Fd = shm;
      // A new object is all zeros: ticket 0 next, no byte taken.
      if (st.st_size < static_cast<off_t>(sizeof(LockQueue)) &&
          ftruncate(shm, sizeof(LockQueue)) != 0) {
        return false;
      }
    } else {
      ::close(shm);
      sched_yield();
    }
  }
  if (access.Fd < 0) return false;
  void* map = mmap(nullptr, sizeof(LockQueue), PROT_READ | PROT_WRITE, MAP_SHARED, access.Fd, 0);
  if (map == MAP_FAILED) return false;
  access.Queue = static_cast<LockQueue*>(map);
  return true;
}

void OnLockTimer(int) {}

int LockTimerSignal() {
  static const int signal = [] {
    struct sigaction action {};
    action.sa_handler = OnLockTimer;  // no SA_RESTART: the wait ends with EINTR
    sigemptyset(&action.sa_mask);
    sigaction(SIGRTMIN, &action, nullptr);
    return SIGRTMIN;
  }();
  return signal;
}

// Interrupts this thread's blocked lock wait once ms have passed.
class LockTimer {
 public:
  explicit LockTimer(int64_t ms) {
    struct sigevent event {};
    event.sigev_notify = SIGEV_THREAD_ID;
    event.sigev_signo = LockTimerSignal();
    event._sigev_un._tid = gettid();
    armed_ = timer_create(CLOCK_MONOTONIC, &event, &timer_) == 0;
    if (!armed_) return;
    itimerspec when{};
    when.it_value = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    when.it_interval = {0, kLockTimerRepeatMs * 1000000};
    timer_settime(timer_, 0, &when, nullptr);
  }
  ~LockTimer() {
    if (armed_) timer_delete(timer_);
  }
  LockTimer(const LockTimer&) = delete;
  LockTimer& operator=(const LockTimer&) = delete;
  bool Armed() const { return armed_; }

 private:
  timer_t timer_{};
  bool armed_ = false;
};

// Locks the range, waiting for other holders until the deadline (NowMs).
// On the real clock the wait blocks in the kernel and ends the moment the
// lock is had; on the virtual clock it tries again after virtual pauses,
// so a lock that cannot be had costs no real time.
uint16_t WaitForLock(int fd, short type, off_t start, off_t length, int64_t deadline) {
  for (bool first = true;; first = false) {
    if (SetLock(fd, F_OFD_SETLK, type, start, length) == 0) return kNoError;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return DosErrorFromErrno(errno);
    int64_t left = deadline - NowMs();
    if (left <= 0) return kAccessDenied;
    if (ClockIsVirtual()) {
      Sleep(kLockRetryMs);
      continue;
    }
    // As in any wait, through the program's one loop: a termination signal
    // is acted on, the watchdogs and the sysop's keys are served, the sysop
    // sees the screen; then the wait goes on blocked in the kernel. Not
    // before the first blocked slice: a lock let go meanwhile would wait.
    if (!first) Wait(WaitFor{.UntilMs = NowMs() + 1});
    LockTimer timer(std::min(left, kLockTimerMs));
    if (!timer.Armed()) {
      Sleep(kLockRetryMs);
      continue;
    }
    if (SetLock(fd, F_OFD_SETLKW, type, start, length) == 0) return kNoError;
    if (errno != EINTR) return DosErrorFromErrno(errno);
  }
}

// Waits until the ticket before one's own has had its turn: its byte is
// let go once it has the lock (or has given up, or died). A forerunner
// that has its ticket but does not hold its byte yet is a moment away from
// it; one that died in that moment is passed after a short while.
uint16_t WaitForForerunner(const LockQueueAccess& access, uint64_t forerunner, int64_t deadline) {
  const std::atomic<uint64_t>& holder = access.Queue->Holder[forerunner % kQueueBytes];
  auto claimBy = std::chrono::steady_clock::now() + std::chrono::milliseconds(kForerunnerClaimMs);
  while (holder.load() < forerunner + 1) {
    if (std::chrono::steady_clock::now() >= claimBy) return kNoError;
    sched_yield();
  }
  off_t byte = static_cast<off_t>(forerunner % kQueueBytes);
  if (uint16_t err = WaitForLock(access.Fd, F_RDLCK, byte, 1, deadline); err != kNoError) {
    return err;
  }
  (void)SetLock(access.Fd, F_OFD_SETLK, F_UNLCK, byte, 1);
  return kNoError;
}

// The lock through the file's queue (opened at the first lock that found
// one, and kept), or without one where there is none.
uint16_t QueuedLock(int fd, const std::string& name, short type, int64_t deadline,
                    std::unique_ptr<LockQueueAccess>& queue) {
  if (queue != nullptr && queue->Owner != getpid()) queue.reset();
  if (queue == nullptr) {
    // Whoever waits holds the queue's name: without it nobody waits, and a
    // lock that is free now is the first asker's, had in two calls.
    int existing = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (existing < 0 && errno == ENOENT) {
      if (SetLock(fd, F_OFD_SETLK, type, 0, kLockedLength) == 0) return kNoError;
      if (errno != EAGAIN && errno != EACCES && errno != EINTR) return DosErrorFromErrno(errno);
    }
    queue = std::make_unique<LockQueueAccess>();
    if (!OpenQueue(name, existing, *queue)) queue.reset();
  }
  if (queue == nullptr) return WaitForLock(fd, type, 0, kLockedLength, deadline);
  uint64_t ticket = queue->Queue->NextTicket.fetch_add(1);
  // The byte may still be held by the ticket a whole queue earlier.
  off_t own = static_cast<off_t>(ticket % kQueueBytes);
  uint16_t err = WaitForLock(queue->Fd, F_WRLCK, own, 1, deadline);
  if (err == kNoError) {
    queue->Queue->Holder[ticket % kQueueBytes].store(ticket + 1);
    if (ticket > 0) err = WaitForForerunner(*queue, ticket - 1, deadline);
    if (err == kNoError) err = WaitForLock(fd, type, 0, kLockedLength, deadline);
  }
  // The next in line may go on to wait for the lock itself.
  (void)SetLock(queue->Fd, F_OFD_SETLK, F_UNLCK, own, 1);
  return err;
}

}  // namespace

std::string ResolvePath(std::string_view path) {
  std::string spelt = Spelt(path);
  struct stat st;
  if (spelt.empty() || lstat(spelt.c_str(), &st) == 0) return spelt;
  bool dirFound;
  return ResolveMissing(spelt, dirFound);
}

void SetOwnDirectory(std::string_view dir) {
  OwnDirectory = {};
  if (EnvironmentValue("PLEBISCAN_FOLLOW_LINKS") == "yes") return;
  std::string spelt = Spelt(dir);
  struct stat st;
  if (stat(spelt.empty() ? "." : spelt.c_str(), &st) != 0) {
    std::string resolved = ResolvePath(spelt);
    if (resolved == spelt || stat(resolved.empty() ? "." : resolved.c_str(), &st) != 0) return;
  }
  OwnDirectory = {true, st.st_dev, st.st_ino};
}

void ClearOwnDirectory() {
  OwnDirectory = {};
}

std::string FullPath(std::string_view path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
  return error ? std::string(path) : full.string();
}

File::File() = default;

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      device_(other.device_),
      inode_(other.inode_),
      openedSize_(other.openedSize_),
      accessFlags_(other.accessFlags_),
      path_(std::move(other.path_)),
      queue_(std::move(other.queue_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    CloseQuietly();
    fd_ = std::exchange(other.fd_, -1);
    device_ = other.device_;
    inode_ = other.inode_;
    openedSize_ = other.openedSize_;
    accessFlags_ = other.accessFlags_;
    path_ = std::move(other.path_);
    queue_ = std::move(other.queue_);
  }
  return *this;
}

File::~File() {
  CloseQuietly();
}

void File::CloseQuietly() {
  queue_.reset();
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

uint16_t File::OpenWith(std::string_view path, int flags, Share share) {
  CloseQuietly();
  std::string resolved = Spelt(path);
  if (resolved.empty()) return kPathNotFound;
  // A file is truncated only once its lock is held, so a node that is
  // refused never destroys what another node is reading.
  bool truncate = (flags & O_TRUNC) != 0;
  // The umask decides who else may write: nodes that run as users of one
  // group share the directory under umask 002. No file holds a secret.
  int openFlags = (flags & ~O_TRUNC) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  // The name as spelt first; only when there is none is the directory
  // read for another spelling of it, and only then is a file made. A file
  // made exclusively is not looked for first.
  int fd = -1;
  errno = ENOENT;
  if ((flags & O_EXCL) == 0) fd = OpenFile(resolved, openFlags & ~O_CREAT);
  if (fd < 0 && errno == ENOENT) {
    bool dirFound;
    std::string onDisk = ResolveMissing(resolved, dirFound);
    if (!dirFound) return kPathNotFound;
    if (onDisk != resolved || (flags & O_CREAT) != 0) {
      resolved = onDisk;
      fd = OpenFile(resolved, openFlags);
    } else {
      errno = ENOENT;
    }
  }
  if (fd < 0) return DosErrorFromErrno(errno);
  // Opened without waiting (a FIFO or a device in a file's place would
  // hang the open until a writer came) and used only when it is a plain
  // file, on which O_NONBLOCK changes nothing and may stay.
  FileIdentity opened;
  if (!Identify(fd, "", opened) || !opened.Regular) {
    ::close(fd);
    return kAccessDenied;
  }
  fd_ = fd;
  device_ = opened.Device;
  inode_ = opened.Inode;
  openedSize_ = truncate ? 0 : opened.Size;
  accessFlags_ = flags & (O_ACCMODE | O_APPEND);
  path_ = resolved;
  if (share == Share::DenyWrite || share == Share::DenyAll) {
    int mode = flags & O_ACCMODE;
    LockKind kind = share == Share::DenyAll && mode != O_RDONLY ? LockKind::Exclusive
                    : mode == O_WRONLY                          ? LockKind::Exclusive
                                                                : LockKind::Shared;
    if (uint16_t err = Lock(kind); err != kNoError) {
      CloseQuietly();
      return err;
    }
  }
  if (truncate && ::ftruncate(fd_, 0) != 0) {
    int err = errno;
    CloseQuietly();
    return DosErrorFromErrno(err);
  }
  if (truncate || (flags & O_EXCL) != 0) Reported(FileOp::Create, path_);
  return kNoError;
}

uint16_t File::Open(std::string_view path, Access access, Share share) {
  int flags = access == Access::Read ? O_RDONLY : access == Access::Write ? O_WRONLY : O_RDWR;
  return OpenWith(path, flags, share);
}

uint16_t File::Create(std::string_view path, Share share) {
  return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC, share);
}

uint16_t File::CreateNew(std::string_view path, Share share) {
  uint16_t err = DeleteFile(path);
  if (err != kNoError && err != kFileNotFound && err != kPathNotFound) return err;
  return OpenWith(path, O_RDWR | O_CREAT | O_EXCL, share);
}

uint16_t File::OpenAppend(std::string_view path, Share share) {
  return OpenWith(path, O_WRONLY | O_CREAT | O_APPEND, share);
}

uint16_t File::Close() {
  queue_.reset();
  if (fd_ < 0) return kNoError;
  int rc = ::close(fd_);
  fd_ = -1;
  return rc == 0 ? kNoError : DosErrorFromErrno(errno);
}

uint16_t File::Reopen() {
  std::string path = path_;
  return OpenWith(path, accessFlags_, Share::Compatibility);
}

uint16_t File::RenameTo(std::string_view to) {
  if (fd_ < 0) return kFileNotOpen;
  std::string target = ResolvePath(to);
  if (::rename(path_.c_str(), target.c_str()) != 0) return DosErrorFromErrno(errno);
  Reported(FileOp::Rename, path_, target);
  path_ = target;
  return kNoError;
}

bool File::Replaced(uint64_t* size) const {
  if (fd_ < 0) return false;
  FileIdentity named;
  if (!Identify(AT_FDCWD, path_.c_str(), named)) return true;
  if (named.Device != device_ || named.Inode != inode_) return true;
  if (size != nullptr) *size = named.Size;
  return false;
}

uint16_t File::ReadSomeAt(uint64_t offset, std::span<uint8_t> out, size_t& got) {
  got = 0;
  if (fd_ < 0) return kFileNotOpen;
  while (got < out.size()) {
    ssize_t n = ::pread(fd_, out.data() + got, out.size() - got, static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kFileNotOpenForInput : kDiskReadError;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return kNoError;
}

uint16_t File::ReadAt(uint64_t offset, std::span<uint8_t> out) {
  size_t got;
  if (uint16_t err = ReadSomeAt(offset, out, got); err != kNoError) return err;
  return got == out.size() ? kNoError : kDiskReadError;
}

uint16_t File::WriteAt(uint64_t offset, std::span<const uint8_t> data) {
  if (fd_ < 0) return kFileNotOpen;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n =
        ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kFileNotOpenForOutput : kDiskWriteError;
    }
    done += static_cast<size_t>(n);
  }
  Reported(FileOp::Write, path_);
  return kNoError;
}

uint16_t File::Append(std::span<const uint8_t> data) {
  if (fd_ < 0) return kFileNotOpen;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EBADF ? kFileNotOpenForOutput : kDiskWriteError;
    }
    done += static_cast<size_t>(n);
  }
  Reported(FileOp::Write, path_);
  return kNoError;
}

uint16_t File::Append(std::string_view text) {
  return Append(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

uint16_t File::Size(uint64_t& size) const {
  size = 0;
  if (fd_ < 0) return kFileNotOpen;
  FileIdentity id;
  if (!Identify(fd_, "", id)) return DosErrorFromErrno(errno);
  size = id.Size;
  return kNoError;
}

uint16_t File::Truncate(uint64_t size) {
  if (fd_ < 0) return kFileNotOpen;
  if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return kDiskWriteError;
  Reported(FileOp::Truncate, path_);
  return kNoError;
}

uint16_t File::Sync() {
  if (fd_ < 0) return kFileNotOpen;
  if (::fsync(fd_) != 0) return kDiskWriteError;
  Reported(FileOp::Flush, path_);
  return kNoError;
}

uint16_t File::Lock(LockKind kind) {
  if (fd_ < 0) return kFileNotOpen;
  // Open-file-description locks: held per open file, so two opens in one
  // process (or two threads) exclude each other like two nodes do.
  short type = kind == LockKind::Shared ? F_RDLCK : F_WRLCK;
  int64_t deadline = NowMs() + kLockWaitMs;
  Reported(FileOp::LockAsked, path_);
  uint16_t err = QueuedLock(fd_, QueueName(device_, inode_), type, deadline, queue_);
  if (err == kNoError) Reported(FileOp::Locked, path_);
  return err;
}

uint16_t File::Unlock() {
  if (fd_ < 0) return kFileNotOpen;
  if (SetLock(fd_, F_OFD_SETLK, F_UNLCK, 0, 0) != 0) return DosErrorFromErrno(errno);
  Reported(FileOp::Unlocked, path_);
  return kNoError;
}

bool LineReader::Next(std::string& line) {
  line.clear();
  while (true) {
    size_t lf = buffer_.find('\n', pos_);
    if (lf != std::string::npos) {
      line.assign(buffer_, pos_, lf - pos_);
      pos_ = lf + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    if (eof_) {
      if (pos_ >= buffer_.size()) return false;
      line.assign(buffer_, pos_);
      pos_ = buffer_.size();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
    buffer_.erase(0, pos_);
    pos_ = 0;
    uint8_t chunk[4096];
    size_t got;
    if (uint16_t err = file_.ReadSomeAt(offset_, chunk, got); err != kNoError) {
      error_ = err;
      return false;
    }
    offset_ += got;
    if (got == 0) eof_ = true;
    buffer_.append(reinterpret_cast<const char*>(chunk), got);
  }
}

namespace {

// stat of the path as spelt, or as it is on disk when not there as spelt.
bool StatIgnoringCase(const std::string& spelt, struct stat& st) {
  if (stat(spelt.c_str(), &st) == 0) return true;
  if (errno != ENOENT) return false;
  bool dirFound;
  std::string onDisk = ResolveMissing(spelt, dirFound);
  return onDisk != spelt && stat(onDisk.c_str(), &st) == 0;
}

}  // namespace

bool FileExists(std::string_view path) {
  // Not opened: a file the door may not read exists all the same, and
  // its reader says so; opening a FIFO would wait for a writer.
  struct stat st;
  std::string spelt = Spelt(path);
  return !spelt.empty() && StatIgnoringCase(spelt, st) && !S_ISDIR(st.st_mode);
}

bool FileReadable(std::string_view path) {
  File file;
  return file.Open(path, Access::Read) == kNoError;
}

bool DirectoryExists(std::string_view path) {
  struct stat st;
  std::string spelt = Spelt(path);
  return StatIgnoringCase(spelt.empty() ? "." : spelt, st) && S_ISDIR(st.st_mode);
}

uint16_t DeleteFile(std::string_view path) {
  std::string spelt = Spelt(path);
  std::string removed = spelt;
  int rc = ::unlink(spelt.c_str());
  if (rc != 0 && errno == ENOENT) {
    bool dirFound;
    std::string onDisk = ResolveMissing(spelt, dirFound);
    if (onDisk != spelt) {
      rc = ::unlink(onDisk.c_str());
      removed = onDisk;
    } else {
      errno = ENOENT;
    }
  }
  if (rc != 0) return DosErrorFromErrno(errno);
  Reported(FileOp::Remove, removed);
  return kNoError;
}

uint16_t RenameFile(std::string_view from, std::string_view to) {
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to);
  if (::rename(source.c_str(), target.c_str()) != 0) return DosErrorFromErrno(errno);
  Reported(FileOp::Rename, source, target);
  return kNoError;
}

uint16_t SyncDirectory(std::string_view dir) {
  std::string resolved = ResolvePath(dir);
  int fd = ::open(resolved.empty() ? "." : resolved.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return DosErrorFromErrno(errno);
  int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) return kDiskWriteError;
  Reported(FileOp::FlushDirectory, resolved);
  return kNoError;
}

uint16_t ReadWholeFile(std::string_view path, std::string& content) {
  content.clear();
  File file;
  if (uint16_t err = file.Open(path, Access::Read); err != kNoError) return err;
  uint64_t size;
  if (uint16_t err = file.Size(size); err != kNoError) return err;
  content.resize(size);
  size_t got;
  uint16_t err = file.ReadSomeAt(
      0, std::span(reinterpret_cast<uint8_t*>(content.data()), content.size()), got);
  content.resize(got);
  return err;
}

uint16_t WriteWholeFile(std::string_view path, std::string_view content, Share share) {
  File file;
  if (uint16_t err = file.OpenWith(path, O_RDWR | O_CREAT, share); err != kNoError) return err;
  auto bytes = std::span(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  if (uint16_t err = file.WriteAt(0, bytes); err != kNoError) return err;
  if (uint16_t err = file.Truncate(content.size()); err != kNoError) return err;
  return file.Close();
}

int RemoveStaleLockQueues() {
  DIR* dir = opendir("/dev/shm");
  if (dir == nullptr) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    if (!std::string_view(entry->d_name).starts_with(kQueuePrefix)) continue;
    std::string name = std::string("/") + entry->d_name;
    int fd = shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) continue;  // gone meanwhile, or another user's
    if (RemoveIfUnused(fd, name)) ++removed;
    ::close(fd);
  }
  closedir(dir);
  return removed;
}

uint16_t ChangeDirectory(std::string_view path) {
  std::string resolved = ResolvePath(path);
  return ::chdir(resolved.c_str()) == 0 ? kNoError : kPathNotFound;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(4096);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  return buffer.data();
}

}  // namespace platform

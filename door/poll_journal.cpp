// The poll's rollback journal, one file "Plebisc.jnl" that stays in place.
// A change writes the old bytes of every place it will write, and every
// rename it will make, into the journal marked "under way" and flushes it;
// then it makes its writes and renames, flushes the files (and the
// directory where it made a file or renamed one) and marks the journal
// "done" with a one-byte write, flushed (for a vote or a new question once
// the locks are let go, see PollChange::CommitAndFlushMarkLater). Recovery
// puts the saved bytes and names back, so an interrupted change leaves the
// poll as it was before.
// The journal is created once (its directory entry flushed then) and never
// removed, so a change costs no directory flush of its own.
//
// Journal layout (integers little-endian): "PLEBJNL2"; a uint8 that is 1
// while a change is under way and 0 once it is done; the uint32 length of
// the body and its uint32 CRC-32; the body; "END!" last, the end of the
// file. The body is a uint16 count of entries, each a uint8 kind and:
//   0, saved bytes: the uint8 name length and the file name, a uint8 that
//      is 1 when the file existed, its old size (uint32), the offset
//      (uint32) and length (uint32) of the saved bytes and the bytes;
//   1, a rename: the old name and the new name, each as a uint8 length and
//      the name.
// The checksum tells whether the journal can be trusted to roll back: one
// whose write a power cut broke off, or one damaged since, is moved aside
// as "Plebisc.jnx" and nothing is put back (after a broken-off write the
// change had not begun, so nothing was lost).
//
// Journals of the door's earlier releases ("PLEBJNL1", the entries of the
// body without their kind byte, then "END!"; written as "Plebisc.jn$",
// flushed and renamed into place, removed when done) are still rolled back.
#include "door/poll_journal.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "door/poll_layout.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "platform/program_exit.h"
#include "platform/record_codec.h"

namespace door {

namespace {

constexpr std::string_view kMagic = "PLEBJNL2";
constexpr std::string_view kOldMagic = "PLEBJNL1";
constexpr std::string_view kEnd = "END!";
constexpr size_t kStateAt = 8;
constexpr size_t kHeaderSize = 17;  // magic, state, length, checksum
constexpr uint8_t kUnderWay = 1;
constexpr uint8_t kDone = 0;

// The largest journal a change writes: an old-format pack saved the
// settings, the questions and all 99 voter files whole.
constexpr uint64_t kMaxJournalSize =
    kHeaderSize + 2 + kEnd.size() + (kMaxQuestions + 2) * uint64_t{1 + 1 + 255 + 13} +
    kSettingsRecordSize + uint64_t{kMaxQuestions} * kQuestionRecordSize +
    kMaxQuestions * kMaxVoterFileSize;

std::string OldUnfinishedJournalName(const std::string& dataDir) {
  return dataDir + "Plebisc.jn$";
}

// The directory that holds the data files, for flushing its entries.
std::string DirectoryOf(const std::string& dataDir) {
  std::string path = platform::ResolvePath(JournalFileName(dataDir));
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::span<const uint8_t> Bytes(std::string_view text) {
  return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (char b : bytes) crc = table[(crc ^ static_cast<uint8_t>(b)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void PutU16(std::string& out, uint16_t v) {
  uint8_t b[2];
  platform::RecordWriter(b).U16(0, v);
  out.append(reinterpret_cast<const char*>(b), 2);
}

void PutU32(std::string& out, uint64_t v) {
  uint8_t b[4];
  platform::RecordWriter(b).U32(0, static_cast<uint32_t>(v));
  out.append(reinterpret_cast<const char*>(b), 4);
}

void PutName(std::string& out, std::string_view name) {
  out += static_cast<char>(name.size());
  out += name;
}

// The bytes of a journal of a change under way: what ParseJournal reads.
std::string EncodeJournal(const std::vector<JournalEntry>& entries) {
  std::string body;
  PutU16(body, static_cast<uint16_t>(entries.size()));
  for (const JournalEntry& e : entries) {
    body += static_cast<char>(e.Op);
    PutName(body, e.FileName);
    if (e.Op == JournalOp::Rename) {
      PutName(body, e.NewName);
      continue;
    }
    body += static_cast<char>(e.Existed ? 1 : 0);
    PutU32(body, e.OldSize);
    PutU32(body, e.Offset);
    PutU32(body, e.Bytes.size());
    body += e.Bytes;
  }
  std::string journal(kMagic);
  journal += static_cast<char>(kUnderWay);
  PutU32(journal, body.size());
  PutU32(journal, Crc32(body));
  return journal + body + std::string(kEnd);
}

// Reads a journal's body field by field; every length is checked against
// what is left, every name and size against the poll's files.
class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : body_(body), r_(Bytes(body)) {}

  // The entries, or the damage found.
  bool Entries(bool withKinds, std::vector<JournalEntry>& entries, std::string& damage) {
    if (!Fits(2)) return Damaged("it ends early", damage);
    int count = r_.U16(at_);
    at_ += 2;
    for (int i = 0; i < count; ++i) {
      JournalEntry entry;
      if (withKinds) {
        if (!Fits(1)) return Damaged("it ends early", damage);
        uint8_t kind = r_.U8(at_++);
        if (kind > 1) return Damaged("an entry of unknown kind " + std::to_string(kind), damage);
        entry.Op = static_cast<JournalOp>(kind);
      }
      if (!Name(entry.FileName, damage)) return false;
      if (entry.Op == JournalOp::Rename) {
        if (!Name(entry.NewName, damage)) return false;
      } else if (!SavedBytes(entry, damage)) {
        return false;
      }
      entries.push_back(std::move(entry));
    }
    return true;
  }
  size_t At() const { return at_; }

 private:
  bool Fits(size_t length) const { return length <= body_.size() && at_ <= body_.size() - length; }
  static bool Damaged(std::string what, std::string& damage) {
    damage = std::move(what);
    return false;
  }

  // A name of one of the poll's files.
  bool Name(std::string& name, std::string& damage) {
    if (!Fits(1)) return Damaged("it ends early", damage);
    size_t length = r_.U8(at_++);
    if (!Fits(length)) return Damaged("it ends early", damage);
    name = std::string(body_.substr(at_, length));
    at_ += length;
    if (!PollFileBound(name)) {
      std::string shown;
      for (char c : name) shown += c >= 32 && c < 127 ? c : '?';
      return Damaged("it names \"" + shown + "\", no file of the poll", damage);
    }
    return true;
  }

  // The saved state of a file, within what the file can hold.
  bool SavedBytes(JournalEntry& entry, std::string& damage) {
    if (!Fits(13)) return Damaged("it ends early", damage);
    uint8_t existed = r_.U8(at_);
    entry.Existed = existed == 1;
    entry.OldSize = r_.U32(at_ + 1);
    entry.Offset = r_.U32(at_ + 5);
    uint64_t length = r_.U32(at_ + 9);
    at_ += 13;
    uint64_t bound = *PollFileBound(entry.FileName);
    bool fits = entry.Existed ? entry.OldSize <= bound && entry.Offset <= entry.OldSize &&
                                    length <= entry.OldSize - entry.Offset
                              : entry.OldSize == 0 && length == 0;
    if (existed > 1 || !fits) {
      return Damaged("its sizes for " + entry.FileName + " are more than the file can hold",
                     damage);
    }
    if (!Fits(length)) return Damaged("it ends early", damage);
    entry.Bytes = std::string(body_.substr(at_, length));
    at_ += length;
    return true;
  }

  std::string_view body_;
  platform::RecordReader r_;
  size_t at_ = 0;
};

// A journal read whole: under way (with its entries), done, or damaged.
struct ReadJournal {
  JournalState State = JournalState::None;
  bool OldFormat = false;
  std::vector<JournalEntry> Entries;
  std::string Damage;
};

ReadJournal ParseJournal(std::string_view text) {
  ReadJournal journal;
  journal.State = JournalState::Damaged;
  std::string_view body;
  if (text.starts_with(kOldMagic)) {
    journal.OldFormat = true;
    body = text.substr(kOldMagic.size());
  } else if (text.starts_with(kMagic) && text.size() >= kHeaderSize) {
    platform::RecordReader r(Bytes(text));
    if (r.U8(kStateAt) == kDone) {
      journal.State = JournalState::None;
      return journal;
    }
    uint64_t length = r.U32(kStateAt + 1);
    body = text.substr(kHeaderSize);
    if (length > body.size()) {
      journal.Damage = "it ends early";
      return journal;
    }
    if (Crc32(body.substr(0, length)) != r.U32(kStateAt + 5)) {
      journal.Damage = "its checksum does not match";
      return journal;
    }
  } else {
    journal.Damage = "it is no journal of this door";
    return journal;
  }
  BodyReader reader(body);
  if (!reader.Entries(!journal.OldFormat, journal.Entries, journal.Damage)) return journal;
  std::string_view rest = body.substr(reader.At());
  if (!rest.starts_with(kEnd)) {
    journal.Damage = "its end mark is missing";
  } else if (rest.size() > kEnd.size()) {
    journal.Damage = "bytes follow its end mark";
  } else {
    journal.State = JournalState::Interrupted;
  }
  return journal;
}

// The journal read through an open file (within what a journal can hold)
// and parsed.
ReadJournal ReadJournalFrom(platform::File& file) {
  ReadJournal journal;
  // A journal marked done is not read further.
  std::array<uint8_t, kStateAt + 1> head{};
  size_t got = 0;
  platform::CheckIo(file.ReadSomeAt(0, head, got));
  std::string_view start(reinterpret_cast<const char*>(head.data()), got);
  if (got == head.size() && start.starts_with(kMagic) && head[kStateAt] == kDone) return journal;
  uint64_t size;
  platform::CheckIo(file.Size(size));
  // Empty, it is one a power cut left before its first write reached the disk.
  if (size == 0) return journal;
  if (size > kMaxJournalSize) {
    journal.State = JournalState::Damaged;
    journal.Damage = "it is larger than any journal";
    return journal;
  }
  std::string text(size, '\0');
  platform::CheckIo(
      file.ReadSomeAt(0, std::span(reinterpret_cast<uint8_t*>(text.data()), text.size()), got));
  text.resize(got);
  return ParseJournal(text);
}

// Opens the data directory's journal; false when there is none (or it
// cannot be opened: the change that needs it then says why).
bool OpenJournal(const std::string& dataDir, platform::File& file, platform::Access access) {
  return file.Open(JournalFileName(dataDir), access) == platform::kNoError;
}

std::string Path(const std::string& dataDir, std::string_view name) {
  return dataDir + std::string(name);
}

// Puts one file back as the entry saved it; says what it did, and whether
// a directory entry changed.
std::string RollBack(const std::string& dataDir, const JournalEntry& entry, bool& entries) {
  std::string path = Path(dataDir, entry.FileName);
  if (entry.Op == JournalOp::Rename) {
    std::string now = Path(dataDir, entry.NewName);
    if (!platform::FileExists(now) || platform::FileExists(path)) return "";
    platform::CheckIo(platform::RenameFile(now, path));
    entries = true;
    return entry.NewName + ": renamed back to " + entry.FileName;
  }
  if (!entry.Existed) {
    if (!platform::FileExists(path)) return "";
    platform::CheckIo(platform::DeleteFile(path));
    entries = true;
    return entry.FileName + ": removed (it did not exist before the change)";
  }
  platform::File file;
  if (file.Open(path, platform::Access::ReadWrite) != platform::kNoError) {
    platform::CheckIo(file.Create(path));
    entries = true;
  }
  platform::CheckIo(file.WriteAt(entry.Offset, Bytes(entry.Bytes)));
  platform::CheckIo(file.Truncate(entry.OldSize));
  platform::CheckIo(file.Sync());
  std::string size = std::to_string(entry.OldSize);
  if (entry.Bytes.empty()) return entry.FileName + ": cut back to " + size + " bytes";
  return entry.FileName + ": " + std::to_string(entry.Bytes.size()) + " bytes at " +
         std::to_string(entry.Offset) + " written back, size " + size;
}

// Marks the journal done: the change is made, or rolled back.
void WriteDoneMark(platform::File& journal) {
  const uint8_t done = kDone;
  platform::CheckIo(journal.WriteAt(kStateAt, std::span(&done, 1)));
}

}  // namespace

std::string JournalFileName(const std::string& dataDir) {
  return dataDir + "Plebisc.jnl";
}

std::string DamagedJournalFileName(const std::string& dataDir) {
  return dataDir + "Plebisc.jnx";
}

JournalReport InspectJournal(const std::string& dataDir) {
  platform::File file;
  if (!OpenJournal(dataDir, file, platform::Access::Read)) return {};
  ReadJournal journal = ReadJournalFrom(file);
  return {journal.State, std::move(journal.Damage)};
}

bool PollChangeInterrupted(const std::string& dataDir) {
  return InspectJournal(dataDir).State != JournalState::None;
}

bool EarlierUnfinishedJournal(const std::string& dataDir) {
  return platform::FileExists(OldUnfinishedJournalName(dataDir));
}

std::string RemoveEarlierUnfinishedJournal(const std::string& dataDir) {
  if (!EarlierUnfinishedJournal(dataDir)) return "";
  // Killed while writing its journal: the change had not begun.
  platform::CheckIo(platform::DeleteFile(OldUnfinishedJournalName(dataDir)));
  return "Plebisc.jn$: unfinished journal removed, nothing had changed";
}

std::vector<std::string> RollBackInterruptedChange(const std::string& dataDir,
                                                   platform::File& file) {
  std::vector<std::string> done;
  if (!OpenJournal(dataDir, file, platform::Access::ReadWrite)) return done;
  ReadJournal journal = ReadJournalFrom(file);
  if (journal.State == JournalState::None) return done;
  if (journal.State != JournalState::Interrupted || journal.OldFormat) {
    // Moved aside or removed below: a change makes a new one.
    platform::CheckIo(file.Close());
  }
  if (journal.State == JournalState::Damaged) {
    // Nothing in it can be trusted to put back; the sysop may look at it.
    platform::CheckIo(
        platform::RenameFile(JournalFileName(dataDir), DamagedJournalFileName(dataDir)));
    platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir)));
    done.push_back(std::string(kDamagedJournalLine) + " (" + journal.Damage +
                   ") moved to Plebisc.jnx, nothing rolled back");
    return done;
  }
  // Last things first: a rename may have freed the name of an earlier one.
  bool entries = false;
  for (auto e = journal.Entries.rbegin(); e != journal.Entries.rend(); ++e) {
    std::string line = RollBack(dataDir, *e, entries);
    if (!line.empty()) done.push_back(line);
  }
  if (entries) platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir)));
  if (journal.OldFormat) {
    platform::CheckIo(platform::DeleteFile(JournalFileName(dataDir)));
    platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir)));
  } else {
    WriteDoneMark(file);
    platform::CheckIo(file.Sync());
  }
  done.push_back("Plebisc.jnl: interrupted change rolled back");
  return done;
}

void PollChange::Keep(platform::File& file, std::string_view fileName, uint64_t offset,
                      uint64_t length) {
  JournalEntry saved;
  saved.FileName = std::string(fileName);
  saved.Offset = offset;
  if (file.IsOpen()) {
    saved.Existed = true;
    platform::CheckIo(file.Size(saved.OldSize));
    // A file larger than the poll's files can be would give a journal
    // that no recovery trusts: the change is not begun.
    if (saved.OldSize > PollFileBound(fileName).value_or(0)) {
      platform::RunError(platform::kDiskReadError);
    }
    if (offset < saved.OldSize) {
      saved.Bytes.resize(std::min(length, saved.OldSize - offset));
      platform::CheckIo(file.ReadAt(
          offset, std::span(reinterpret_cast<uint8_t*>(saved.Bytes.data()), saved.Bytes.size())));
    } else {
      saved.Offset = saved.OldSize;
    }
  } else {
    saved.Offset = 0;
  }
  saved_.push_back(std::move(saved));
  files_.push_back(&file);
}

void PollChange::KeepWhole(platform::File& file, std::string_view fileName) {
  Keep(file, fileName, 0, UINT32_MAX);
}

void PollChange::KeepSize(platform::File& file, std::string_view fileName) {
  Keep(file, fileName, 0, 0);
}

void PollChange::KeepRename(std::string_view from, std::string_view to) {
  JournalEntry rename;
  rename.Op = JournalOp::Rename;
  rename.FileName = std::string(from);
  rename.NewName = std::string(to);
  saved_.push_back(std::move(rename));
  files_.push_back(nullptr);
}

void PollChange::Begin() {
  std::string journal = EncodeJournal(saved_);
  bool made = false;
  platform::File& file = journal_.File;
  if (!file.IsOpen()) {
    const std::string name = JournalFileName(dataDir_);
    uint16_t error = file.Open(name, platform::Access::ReadWrite);
    made = error == platform::kFileNotFound;
    if (made) error = file.CreateNew(name);
    platform::CheckIo(error);
  }
  platform::CheckIo(file.WriteAt(0, Bytes(journal)));
  // A longer journal of an earlier change would leave bytes after the end
  // mark, which make the journal damaged.
  uint64_t size;
  platform::CheckIo(file.Size(size));
  if (size > journal.size()) platform::CheckIo(file.Truncate(journal.size()));
  platform::CheckIo(file.Sync());
  // Only a new journal's name must reach the disk before the change begins.
  if (made) platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir_)));
}

void PollChange::Commit() {
  FlushKeptFilesAndWriteMark();
  platform::CheckIo(journal_.File.Sync());
}

void PollChange::CommitAndFlushMarkLater() {
  FlushKeptFilesAndWriteMark();
  journal_.MarkToFlush = true;
}

void PollChange::FlushKeptFilesAndWriteMark() {
  bool entries = renames_;
  for (size_t i = 0; i < saved_.size(); ++i) {
    platform::File* file = files_[i];
    if (file == nullptr) {
      entries = true;  // a rename
      continue;
    }
    // Each file once, and only one that is there (a file kept as missing
    // may stay so).
    auto earlier = files_.begin() + static_cast<ptrdiff_t>(i);
    if (std::find(files_.begin(), earlier, file) != earlier || !file->IsOpen()) continue;
    if (!saved_[i].Existed) entries = true;  // made by the change
    platform::CheckIo(file->Sync());
  }
  if (entries) platform::CheckIo(platform::SyncDirectory(DirectoryOf(dataDir_)));
  WriteDoneMark(journal_.File);
}

ChangeJournal::~ChangeJournal() {
  if (MarkToFlush) platform::CheckIo(File.Sync());
}

}  // namespace door

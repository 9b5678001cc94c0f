// The settings record comes from the door's own field list and encoder;
// the files are put in place as the other tools write theirs, each whole
// under a temporary name.
#include "tools/pollfile/init.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "tools/pollfile/poll_snapshot.h"
#include "tools/tool_io/replace_file.h"

namespace pollfile {

namespace {

// The settings a sysop gives: those configuration mode asks. The
// question count and the last message belong to a running poll.
struct InitSetting {
  std::string_view Name;
  bool Flag;  // a JA/NEIN question: true or false
};
constexpr std::array<InitSetting, 6> kSettings = {{
    {"MinSecurity", false},
    {"OneVoteAllowed", true},
    {"UserAnswersAllowed", true},
    {"MultiLineAllowed", true},
    {"DaysToKeep", false},
    {"LocalSysopName", false},
}};

std::string SettingNames() {
  std::string names;
  for (const InitSetting& s : kSettings) names += (names.empty() ? "" : ", ") + std::string(s.Name);
  return names;
}

bool PollExists() {
  return platform::FileExists(door::SettingsFileName()) ||
         platform::FileExists(door::QuestionFileName()) ||
         door::PollChangeInterrupted(door::DataDirectory());
}

bool Deleted(const std::string& path, std::string& error) {
  uint16_t err = platform::DeleteFile(path);
  if (err == platform::kNoError) return true;
  error = "cannot delete " + path + " (DOS error " + std::to_string(err) + ")";
  return false;
}

// The files of a new poll: voter files of questions gone go first, the
// settings last, as the door takes a settings file for a poll made.
bool WriteFreshPoll(const door::SettingsRecord& settings, std::string& error) {
  for (int n = 1; n <= door::kMaxQuestions; ++n) {
    std::string voters = door::VoterFileName(n);
    if (platform::FileExists(voters) && !Deleted(voters, error)) return false;
  }
  door::SettingsBytes bytes = door::EncodeSettings(settings);
  return tools::ReplaceFile(door::QuestionFileName(), "", error) &&
         tools::ReplaceFile(door::SettingsFileName(), std::string(bytes.begin(), bytes.end()),
                            error);
}

}  // namespace

bool ParseSettings(std::span<const tools::Assignment> changes, door::SettingsRecord& settings,
                   std::string& error) {
  const std::vector<kit::FieldLayout> fields = kit::FieldList<door::SettingsRecord>();
  door::SettingsBytes bytes = door::EncodeSettings(door::SettingsRecord{});
  for (tools::Assignment change : changes) {
    auto known = std::find_if(kSettings.begin(), kSettings.end(),
                              [&](const InitSetting& s) { return s.Name == change.Field; });
    if (known == kSettings.end()) {
      error = "no setting " + change.Field + " (" + SettingNames() + ")";
      return false;
    }
    if (change.Index != 0) {
      error = change.Field + " takes no number";
      return false;
    }
    if (known->Flag) {
      if (change.Value != "true" && change.Value != "false") {
        error = change.Field + "=" + change.Value + ": expected true or false";
        return false;
      }
      change.Value.assign(1, change.Value == "true" ? '1' : '0');
    }
    if (!tools::AssignField(*kit::FindField(fields, change.Field), bytes, change, error)) {
      return false;
    }
  }
  settings = door::DecodeSettings(bytes);
  return true;
}

bool InitPoll(const door::SettingsRecord& settings, bool replace, std::string& error) {
  if (!PollExists()) return WriteFreshPoll(settings, error);
  if (!replace) {
    error = door::DataDirectory() + ": a poll is there already (pollfile init --force replaces it)";
    return false;
  }
  // A change a kill interrupted is rolled back first, as the door's start
  // would: no node is left to roll it back over the new poll.
  (void)door::RecoverPollChange(door::DataDirectory());
  PollLocks locks;
  bool whole = platform::FileExists(door::SettingsFileName()) &&
               platform::FileExists(door::QuestionFileName());
  // A poll that lacks a record file has no node voting on it: there is
  // nothing to lock then.
  if (whole && !locks.Take(platform::LockKind::Exclusive, error)) return false;
  return WriteFreshPoll(settings, error);
}

}  // namespace pollfile

// The faults a poll can have after a crash or a damaged disk, each found
// from the snapshot alone, and their repair in one place: an interrupted
// change is rolled back through the door's journal, the count is
// brought to the question records there are, a partial record and records
// that are no questions are cut, a total is brought to its answers' votes,
// and voter files of questions that do not exist (and those of dropped
// questions that a stopped pack left moved aside) are deleted.
#include "tools/pollfile/check.h"

#include <algorithm>
#include <climits>
#include <numeric>

#include "door/poll_files.h"
#include "door/poll_journal.h"
#include "platform/dos_error.h"

namespace pollfile {

namespace {

using door::kMaxAnswers;
using door::kMaxQuestions;
using door::kQuestionRecordSize;

bool IsQuestion(const door::QuestionRecord& q) {
  return q.AnswerCount >= 2 && q.AnswerCount <= kMaxAnswers;
}

// The total a question's answers make, stopped where the counter stops.
uint16_t VoteSum(const door::QuestionRecord& q) {
  int answers = std::min<int>(q.AnswerCount, kMaxAnswers);
  long sum = std::accumulate(q.Votes.begin(), q.Votes.begin() + answers, 0L);
  return static_cast<uint16_t>(std::min(sum, 65535L));
}

// What the repair makes of the count: the whole records, and of the records
// past the stored count those that follow on as questions. Records after
// them are cut unless a question that is not marked is among them.
struct CountPlan {
  int Count = 0;        // the count to store
  int KeepRecords = 0;  // the records the file keeps
};

CountPlan PlanCount(const PollSnapshot& poll) {
  int whole = static_cast<int>(poll.Records.size());
  CountPlan plan;
  plan.Count = std::min<int>({poll.Settings.QuestionCount, whole, kMaxQuestions});
  while (plan.Count < std::min(whole, kMaxQuestions) && IsQuestion(poll.Records[plan.Count]))
    ++plan.Count;
  bool questionLeft =
      std::any_of(poll.Records.begin() + plan.Count, poll.Records.end(),
                  [](const door::QuestionRecord& q) { return IsQuestion(q) && q.Deleted != 1; });
  plan.KeepRecords = questionLeft ? whole : plan.Count;
  return plan;
}

}  // namespace

std::string Plural(int n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::vector<Fault> FindFaults(const PollSnapshot& poll) {
  std::vector<Fault> faults;
  if (poll.Journal.State == door::JournalState::Interrupted) {
    faults.push_back(
        {"Plebisc.jnl: a change (a vote, a new question or a pack) was killed "
         "half-way; the door's next start rolls it back",
         true});
  } else if (poll.Journal.State == door::JournalState::Damaged) {
    faults.push_back({"Plebisc.jnl: damaged journal (" + poll.Journal.Damage +
                          "); the door's next start moves it to Plebisc.jnx and leaves the "
                          "poll as it is",
                      true});
  }
  int whole = static_cast<int>(poll.Records.size());
  // The whole records of the file, past 99 too.
  int records =
      static_cast<int>(std::min<uint64_t>(poll.QuestionFileSize / kQuestionRecordSize, INT32_MAX));
  int counted = poll.Settings.QuestionCount;
  CountPlan plan = PlanCount(poll);
  if (records > kMaxQuestions) {
    faults.push_back({"Plebisc.vb holds " + Plural(records, "question record", "question records") +
                          ", more than the 99 a poll can have; those past the 99th were not read",
                      true});
  }
  if (uint64_t rest = poll.QuestionFileSize % kQuestionRecordSize; rest != 0) {
    faults.push_back(
        {"Plebisc.vb ends in a partial record of " + std::to_string(rest) + " bytes", true});
  }
  if (counted > kMaxQuestions) {
    faults.push_back({"QuestionCount is " + std::to_string(counted) + ", more than 99", true});
  }
  if (counted > whole) {
    faults.push_back({"QuestionCount is " + std::to_string(counted) + ", but Plebisc.vb holds " +
                          Plural(whole, "question", "questions"),
                      true});
  } else if (counted < whole) {
    faults.push_back({"Plebisc.vb holds " + Plural(records, "question record", "question records") +
                          ", but QuestionCount is " + std::to_string(counted),
                      plan.KeepRecords == plan.Count});
  }
  for (int n = 1; n <= poll.QuestionCount(); ++n) {
    const door::QuestionRecord& q = poll.Records[n - 1];
    std::string question = "question " + std::to_string(n) + ": ";
    if (!IsQuestion(q)) {
      // Its answers and their votes cannot be told apart: nothing else is
      // judged.
      faults.push_back(
          {question + "AnswerCount is " + std::to_string(q.AnswerCount) + ", not 2 to 15", false});
      continue;
    }
    for (int a = q.AnswerCount + 1; a <= kMaxAnswers; ++a) {
      if (q.Votes[a - 1] != 0) {
        faults.push_back({question + Plural(q.Votes[a - 1], "vote", "votes") + " for answer " +
                              std::to_string(a) + ", which it does not have",
                          false});
      }
    }
    if (q.TotalVotes != VoteSum(q)) {
      faults.push_back({question + "TotalVotes is " + std::to_string(q.TotalVotes) +
                            ", but its answers' votes add up to " + std::to_string(VoteSum(q)),
                        true});
    }
    if (q.OneVoteOnly && poll.Voters[n].Names > q.TotalVotes) {
      faults.push_back({question + Plural(poll.Voters[n].Names, "voter", "voters") +
                            " recorded, but " + Plural(q.TotalVotes, "vote", "votes"),
                        false});
    }
  }
  for (int n = poll.QuestionCount() + 1; n <= kMaxQuestions; ++n) {
    if (poll.Voters[n].Exists && n > plan.Count) {
      faults.push_back({"Plebisc.U" + std::to_string(n) + " holds voters of question " +
                            std::to_string(n) + ", which does not exist",
                        true});
    }
  }
  // While a change is to be rolled back its journal names them (a pack
  // moves them back); with a damaged journal they may be what the sysop
  // needs to put the poll back by hand.
  if (poll.Journal.State != door::JournalState::Interrupted) {
    for (int n = 1; n <= kMaxQuestions; ++n) {
      if (!poll.Dropped[n].Exists) continue;
      faults.push_back({door::DroppedVoterFile(n) + " holds voters of a question a pack dropped; "
                                                    "the pack was stopped before it removed it",
                        poll.Journal.State == door::JournalState::None});
    }
  }
  return faults;
}

std::string Verdict(const PollSnapshot& poll, const std::vector<Fault>& faults) {
  if (faults.empty()) {
    long votes = 0;
    for (int n = 1; n <= poll.QuestionCount(); ++n) votes += poll.Records[n - 1].TotalVotes;
    return "sound: " + Plural(poll.QuestionCount(), "question", "questions") + ", " +
           Plural(static_cast<int>(votes), "vote", "votes");
  }
  int repairable = static_cast<int>(std::count_if(
      faults.begin(), faults.end(), [](const Fault& fault) { return fault.Repairable; }));
  return "not sound: " + Plural(static_cast<int>(faults.size()), "fault", "faults") + ", " +
         std::to_string(repairable) + " of them mended by pollfile check --repair";
}

bool Repair(std::vector<std::string>& changes, std::string& error) {
  // First the change a kill interrupted, as every start of the door does:
  // the faults it left behind go with it.
  bool damagedJournal = false;
  for (std::string& done : door::RecoverPollChange(door::DataDirectory())) {
    damagedJournal = damagedJournal || done.starts_with(door::kDamagedJournalLine);
    changes.push_back(std::move(done));
  }
  PollLocks locks;
  PollSnapshot poll;
  if (!locks.Take(platform::LockKind::Exclusive, error) ||
      !ReadRecords(locks, false, poll, error)) {
    return false;
  }
  // No change can touch a voter file while the question file is held
  // exclusively: they are read without their locks.
  ReadVoterFiles(false, poll);
  auto failed = [&](const std::string& what, uint16_t err) {
    error = "cannot write " + what + " (DOS error " + std::to_string(err) + ")";
    return false;
  };

  CountPlan plan = PlanCount(poll);
  for (int n = 1; n <= plan.Count; ++n) {
    door::QuestionRecord& q = poll.Records[n - 1];
    if (!IsQuestion(q) || q.TotalVotes == VoteSum(q)) continue;
    changes.push_back("question " + std::to_string(n) + ": TotalVotes " +
                      std::to_string(q.TotalVotes) + " -> " + std::to_string(VoteSum(q)) +
                      ", the sum of its answers' votes");
    q.TotalVotes = VoteSum(q);
    if (uint16_t err = door::WriteQuestionTo(locks.Questions, n, q); err != platform::kNoError) {
      return failed("Plebisc.vb", err);
    }
  }
  // The count never covers a record that is not there: lowered before the
  // file is cut, raised only over records already in it.
  int oldCount = poll.Settings.QuestionCount;
  auto writeCount = [&] {
    changes.push_back("QuestionCount " + std::to_string(oldCount) + " -> " +
                      std::to_string(plan.Count));
    poll.Settings.QuestionCount = static_cast<uint8_t>(plan.Count);
    uint16_t err = door::WriteSettingsTo(locks.Settings, poll.Settings);
    if (err == platform::kNoError) err = locks.Settings.Sync();
    return err == platform::kNoError || failed("Plebisc.df", err);
  };
  if (plan.Count < oldCount && !writeCount()) return false;
  uint64_t keepBytes = uint64_t(plan.KeepRecords) * kQuestionRecordSize;
  if (poll.QuestionFileSize != keepBytes) {
    if (uint16_t err = locks.Questions.Truncate(keepBytes); err != platform::kNoError)
      return failed("Plebisc.vb", err);
    changes.push_back("Plebisc.vb cut from " + std::to_string(poll.QuestionFileSize) + " to " +
                      std::to_string(keepBytes) + " bytes (" +
                      Plural(plan.KeepRecords, "record", "records") + ")");
  }
  if (uint16_t err = locks.Questions.Sync(); err != platform::kNoError)
    return failed("Plebisc.vb", err);
  if (plan.Count > oldCount && !writeCount()) return false;
  for (int n = plan.Count + 1; n <= kMaxQuestions; ++n) {
    if (!poll.Voters[n].Exists) continue;
    if (uint16_t err = platform::DeleteFile(door::VoterFileName(n)); err != platform::kNoError)
      return failed("Plebisc.U" + std::to_string(n), err);
    changes.push_back("Plebisc.U" + std::to_string(n) + " deleted (" +
                      Plural(poll.Voters[n].Names, "voter", "voters") +
                      " of a question that does not exist)");
  }
  for (int n = 1; n <= kMaxQuestions && !damagedJournal; ++n) {
    if (!poll.Dropped[n].Exists) continue;
    std::string name = door::DroppedVoterFile(n);
    if (uint16_t err = platform::DeleteFile(door::DataDirectory() + name);
        err != platform::kNoError) {
      return failed(name, err);
    }
    changes.push_back(name + " deleted (" + Plural(poll.Dropped[n].Names, "voter", "voters") +
                      " of a question a pack dropped)");
  }
  return true;
}

}  // namespace pollfile

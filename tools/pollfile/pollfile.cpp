// pollfile: the sysop's tool for the poll's files: makes a new poll, shows
// it, exports the results, draws them as a bulletin for the BBS, and checks
// and repairs the files after a crash, all under the door's locks.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "door/texts.h"
#include "platform/file.h"
#include "tools/pollfile/bulletin.h"
#include "tools/pollfile/check.h"
#include "tools/pollfile/html_bulletin.h"
#include "tools/pollfile/init.h"
#include "tools/pollfile/listing.h"
#include "tools/pollfile/poll_snapshot.h"
#include "tools/tool_io/replace_file.h"

namespace pollfile {
namespace {

// Exit status for a poll that could be read but has faults. It differs from kFailure so that a
// script can tell an unsound poll from a command that could not run.
constexpr int kUnsound = 1;
constexpr int kFailure = 2;

constexpr std::string_view kUsage =
    "usage: pollfile init [--force] DIR [Setting=value ...]\n"
    "       pollfile show [--json] DIR\n"
    "       pollfile export --csv|--json [--language de|en] DIR\n"
    "       pollfile bulletin --ans|--avt|--asc|--html [-q N] [--language de|en] DIR OUT\n"
    "       pollfile check [--repair] DIR\n"
    "DIR is the door's data directory (PLEBS), OUT the display file or web page.\n"
    "init's settings: MinSecurity, OneVoteAllowed, UserAnswersAllowed,\n"
    "MultiLineAllowed, DaysToKeep, LocalSysopName (the rest zero, false or empty).\n"
    "check exits 0 for a sound poll, 1 when it is not; errors exit 2.\n";

// Returns the exit status so that a caller can write "return Fail(...)". The message goes to
// stderr and so stays out of an export redirected from stdout.
int Fail(const std::string& message) {
  std::fprintf(stderr, "pollfile: %s\n", message.c_str());
  return kFailure;
}

// Writes by length and not as a printf format, so a percent sign in the text comes out unchanged.
void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

// The options of all commands; each command says which it takes.
struct Options {
  std::vector<std::string> Flags;          // in the order given
  // Unset without -q. A set value is from 1 to 99, which leaves 0 free for Bulletin to mean that
  // no question was named.
  std::optional<int> Question;             // -q N
  std::optional<door::Language> Language;  // --language de|en
  // The data directory comes first, then init's settings or bulletin's output file.
  std::vector<std::string> Rest;
};

// Sorts the arguments without knowing the command, so options may stand before, between or after
// the positional ones. An option with a value takes the next argument by moving i on: "-q 5 DIR"
// gives Question 5 and leaves only DIR in Rest.
bool ParseOptions(std::span<char*> args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "-q") {
      int n = 0;
      // With no argument left the value is empty, n stays 0 and the check below refuses it.
      std::string_view value = i + 1 < args.size() ? std::string_view(args[++i]) : "";
      // Digits only, and two at most, keep stoi from throwing. "07" gives 7, while "00", "-1" and
      // "100" leave n at 0 and are refused.
      bool digits = !value.empty() && value.size() <= 2 &&
                    value.find_first_not_of("0123456789") == std::string_view::npos;
      if (digits) n = std::stoi(std::string(value));
      if (n < 1) {
        error = "-q takes a question number from 1 to 99";
        return false;
      }
      options.Question = n;
    } else if (arg == "--language" || arg.starts_with("--language=")) {
      // "--language" has 10 characters, so a longer argument is the form with "=", whose value
      // starts at 11: "--language=de" gives "de". The bare form takes the next argument.
      std::string_view value = arg.size() > 10       ? arg.substr(11)
                               : i + 1 < args.size() ? std::string_view(args[++i])
                                                     : "";
      if (value == "de") {
        options.Language = door::Language::German;
      } else if (value == "en") {
        options.Language = door::Language::English;
      } else {
        error = "--language takes de or en";
        return false;
      }
    } else if (arg.starts_with("-") && arg != "-") {
      // Not judged here, since the command is unknown at this point; TakeFlags refuses what does
      // not fit.
      options.Flags.emplace_back(arg);
    } else {
      options.Rest.emplace_back(arg);
    }
  }
  return true;
}

// The flags must be among those the command takes, at most one of them;
// -q only where the command takes it.
bool TakeFlags(const Options& options, std::string_view command,
               std::initializer_list<std::string_view> allowed, bool takesQuestion,
               bool takesLanguage, std::string& error) {
  // Membership is checked before the number of flags, so a flag foreign to the command is named in
  // the message even when several were given.
  for (const std::string& flag : options.Flags) {
    if (std::find(allowed.begin(), allowed.end(), flag) == allowed.end()) {
      error = std::string(command) + " does not take " + flag;
      return false;
    }
  }
  // The same flag twice is refused too, as "--force --force" makes two entries.
  if (options.Flags.size() > 1) {
    error = std::string(command) + " takes one of its options, not " + options.Flags[0] + " and " +
            options.Flags[1];
    return false;
  }
  if (options.Question && !takesQuestion) {
    error = std::string(command) + " does not take -q";
    return false;
  }
  if (options.Language && !takesLanguage) {
    error = std::string(command) + " does not take --language";
    return false;
  }
  return true;
}

// Looks at the first flag only, which is enough once TakeFlags has refused a second one, so call
// it after TakeFlags.
bool HasFlag(const Options& options, std::string_view flag) {
  return !options.Flags.empty() && options.Flags[0] == flag;
}

// Must succeed before InitPoll, ReadPoll or Repair, which are given no path of their own. The
// callers pass 1 or 2 for positionals, so Rest[0] exists once the count matches.
bool UseDirectory(const Options& options, size_t positionals, std::string_view command,
                  std::string& error) {
  if (options.Rest.size() != positionals) {
    error =
        std::string(command) +
        (positionals == 1 ? " takes the data directory" : " takes the data directory and a file") +
        " (pollfile --help)";
    return false;
  }
  const std::string& dir = options.Rest[0];
  if (!platform::DirectoryExists(dir)) {
    error = dir + ": no such directory";
    return false;
  }
  UseDataDir(dir);
  return true;
}

int Init(const Options& options) {
  std::string error;
  if (!TakeFlags(options, "init", {"--force"}, false, false, error)) return Fail(error);
  if (options.Rest.empty()) return Fail("init takes the data directory (pollfile --help)");
  // One entry for each argument after the directory; the check for an empty Rest keeps the
  // subtraction from wrapping. "init DIR A=1 B=2" has three entries in Rest and makes two changes.
  std::vector<tools::Assignment> changes(options.Rest.size() - 1);
  for (size_t i = 1; i < options.Rest.size(); ++i) {
    if (!tools::ParseAssignment(options.Rest[i], changes[i - 1], error)) return Fail(error);
  }
  door::SettingsRecord record;
  // The settings are parsed before the directory is looked at, so a mistyped one ends the command
  // before InitPoll runs.
  if (!ParseSettings(changes, record, error)) return Fail(error);
  // UseDirectory wants exactly one positional argument, so it gets a copy cut down to the
  // directory.
  Options directory = options;
  directory.Rest.resize(1);
  if (!UseDirectory(directory, 1, "init", error) ||
      !InitPoll(record, HasFlag(options, "--force"), error)) {
    return Fail(error);
  }
  return 0;
}

int Show(const Options& options) {
  std::string error;
  PollSnapshot poll;
  // The chain stops at the first failure, and error then holds that step's message. The order
  // matters: the directory must be set before ReadPoll runs.
  if (!TakeFlags(options, "show", {"--json"}, false, false, error) ||
      !UseDirectory(options, 1, "show", error) || !ReadPoll(true, poll, error)) {
    return Fail(error);
  }
  Print(HasFlag(options, "--json") ? ShowJson(poll) : ShowText(poll));
  return 0;
}

int Export(const Options& options) {
  std::string error;
  PollSnapshot poll;
  if (!TakeFlags(options, "export", {"--csv", "--json"}, false, true, error)) return Fail(error);
  // TakeFlags lets an empty list through, so the need for a format is checked here.
  if (options.Flags.empty()) return Fail("export takes --csv or --json");
  if (!UseDirectory(options, 1, "export", error) || !ReadPoll(true, poll, error))
    return Fail(error);
  // An unset language compares unequal to German, so the CSV is German only with --language de.
  // The JSON export is not given the language.
  bool german = options.Language == door::Language::German;
  Print(HasFlag(options, "--csv") ? ExportCsv(poll, german) : ExportJson(poll));
  return 0;
}

int Bulletin(const Options& options) {
  std::string error;
  PollSnapshot poll;
  if (!TakeFlags(options, "bulletin", {"--ans", "--avt", "--asc", "--html"}, true, true, error)) {
    return Fail(error);
  }
  if (options.Flags.empty()) return Fail("bulletin takes --ans, --avt, --asc or --html");
  if (!UseDirectory(options, 2, "bulletin", error) || !ReadPoll(true, poll, error))
    return Fail(error);
  // Without -q this is 0, which passes the check below even when the poll has no questions. With
  // three questions, 3 passes and 4 is refused.
  int question = options.Question.value_or(0);
  if (question > poll.QuestionCount()) {
    return Fail("no question " + std::to_string(question) + ": the poll has " +
                Plural(poll.QuestionCount(), "question", "questions"));
  }
  // With --html this also comes out as Plain, but the form is then not used.
  kit::Emulation form = HasFlag(options, "--ans")   ? kit::Emulation::Ansi
                        : HasFlag(options, "--avt") ? kit::Emulation::Avatar
                                                    : kit::Emulation::Plain;
  // A bulletin is German unless --language says otherwise, unlike the CSV export.
  const door::DoorTexts& texts = door::TextsOf(options.Language.value_or(door::Language::German));
  std::string content = HasFlag(options, "--html") ? HtmlBulletin(poll, question, texts)
                                                   : DrawBulletin(poll, question, form, texts);
  // Reached only once the whole content is drawn, so an earlier failure leaves the output file
  // alone.
  if (!tools::ReplaceFile(options.Rest[1], content, error)) {
    return Fail(error);
  }
  return 0;
}

// The faults found, one line each, and the verdict.
int Report(const PollSnapshot& poll) {
  std::vector<Fault> faults = FindFaults(poll);
  for (const Fault& fault : faults) Print(fault.Text + "\n");
  Print(Verdict(poll, faults) + "\n");
  return faults.empty() ? 0 : kUnsound;
}

int Check(const Options& options) {
  std::string error;
  if (!TakeFlags(options, "check", {"--repair"}, false, false, error) ||
      !UseDirectory(options, 1, "check", error)) {
    return Fail(error);
  }
  if (HasFlag(options, "--repair")) {
    std::vector<std::string> changes;
    bool repaired = Repair(changes, error);
    // Printed before the result is looked at, so the changes listed up to a failure are shown as
    // well.
    for (const std::string& change : changes) Print("repaired: " + change + "\n");
    if (!repaired) return Fail(error);
  }
  // The voter files and the journal are read under the record files'
  // locks too, so that no change of a voting node falls in between.
  PollSnapshot poll;
  // Read after the repair, so the verdict describes the files as they now stand; a repair that
  // succeeds can still end with exit status 1.
  if (!ReadPoll(false, poll, error)) return Fail(error);
  return Report(poll);
}

}  // namespace
}  // namespace pollfile

int main(int argc, char** argv) {
  using namespace pollfile;
  if (argc < 2) return Fail("no command (pollfile --help)");
  std::string_view command = argv[1];
  // Answered before the options are parsed, so nothing that follows can turn a call for help into
  // an error.
  if (command == "--help" || command == "help") {
    Print(std::string(kUsage));
    return 0;
  }
  Options options;
  std::string error;
  // Skips the program name and the command; argc is at least 2 here, so the length cannot go
  // negative.
  if (!ParseOptions(std::span(argv + 2, static_cast<size_t>(argc - 2)), options, error)) {
    return Fail(error);
  }
  if (command == "init") return Init(options);
  if (command == "show") return Show(options);
  if (command == "export") return Export(options);
  if (command == "bulletin") return Bulletin(options);
  if (command == "check") return Check(options);
  return Fail("unknown command " + std::string(command) + " (pollfile --help)");
}

// rafile: shows, makes and changes the RemoteAccess files the door kit
// reads (EXITINFO.BBS, CONFIG.RA, MODEM.RA, LIMITS.RA, LANGUAGE.RA,
// USERON.BBS, .RAL), field by field under the names the kit uses.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/bbs/record_fields.h"
#include "platform/dos_error.h"
#include "platform/file.h"
#include "tools/rafile/cp437_text.h"
#include "tools/rafile/file_types.h"
#include "tools/rafile/ral_texts.h"

namespace rafile {
namespace {

constexpr int kFailure = 2;

constexpr std::string_view kUsage =
    "usage: rafile show [--json] [--type TYPE] FILE\n"
    "       rafile make [--force] TYPE FILE [Field=value ...]\n"
    "       rafile set [--type TYPE] FILE Field=value ...\n"
    "Fields of files of many records (and .RAL texts) take their number: Security[2]=20.\n";

// One Field=value or Field[n]=value from the command line; Index 0 = none.
struct Assignment {
  std::string Field;
  size_t Index = 0;
  std::string Value;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "rafile: %s\n", message.c_str());
  return kFailure;
}

std::optional<size_t> ParseIndex(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  if (value == 0) return std::nullopt;
  return value;
}

bool ParseAssignment(std::string_view arg, Assignment& out, std::string& error) {
  size_t equals = arg.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    error = "\"" + std::string(arg) + "\" is not Field=value";
    return false;
  }
  std::string_view name = arg.substr(0, equals);
  out.Value = std::string(arg.substr(equals + 1));
  out.Index = 0;
  if (size_t open = name.find('['); open != std::string_view::npos) {
    std::optional<size_t> index;
    if (name.back() == ']') index = ParseIndex(name.substr(open + 1, name.size() - open - 2));
    if (!index) {
      error = "\"" + std::string(name) + "\" has no valid record number";
      return false;
    }
    out.Index = *index;
    name = name.substr(0, open);
  }
  out.Field = std::string(name);
  return true;
}

std::string Indexed(std::string_view name, size_t index) {
  return std::string(name) + "[" + std::to_string(index) + "]";
}

bool IsText(const kit::FieldSpec& spec) {
  return spec.Type == kit::FieldType::Str || spec.Type == kit::FieldType::Char;
}

std::string ShownValue(const kit::FieldSpec& spec, std::span<const uint8_t> record) {
  std::string value = kit::FieldValueText(spec, record);
  return IsText(spec) ? Cp437ToUtf8(value) : value;
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", byte);
      out += code;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonValue(const kit::FieldSpec& spec, std::span<const uint8_t> record) {
  std::string value = ShownValue(spec, record);
  if (IsText(spec)) return JsonString(value);
  if (spec.Type == kit::FieldType::Bytes) return "[" + value + "]";
  return value;
}

// ---- Files --------------------------------------------------------------

bool ReadFile(platform::File& file, std::string& data, std::string& error) {
  uint64_t size = 0;
  if (uint16_t err = file.Size(size); err != platform::kNoError) {
    error = "cannot read " + file.Path() + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  data.assign(size, '\0');
  std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(data.data()), data.size());
  if (uint16_t err = file.ReadAt(0, bytes); err != platform::kNoError) {
    error = "cannot read " + file.Path() + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  return true;
}

std::span<uint8_t> RecordBytes(std::string& data, const FileType& type, size_t index) {
  return std::span(reinterpret_cast<uint8_t*>(data.data()) + (index - 1) * type.RecordSize,
                   type.RecordSize);
}

// How many records the file holds; false when its size does not fit.
bool CountRecords(const FileType& type, const std::string& path, size_t size, size_t& count,
                  std::string& error) {
  if (type.Shape == Layout::OneRecord) {
    count = 1;
    if (size >= type.RecordSize) return true;
    error = path + ": " + std::to_string(size) + " bytes, but " + std::string(type.Name) +
            " needs at least " + std::to_string(type.RecordSize);
    return false;
  }
  count = size / type.RecordSize;
  if (size % type.RecordSize == 0) return true;
  error = path + ": " + std::to_string(size) + " bytes is not a whole number of " +
          std::to_string(type.RecordSize) + "-byte " + std::string(type.Name) + " records";
  return false;
}

// ---- Show ---------------------------------------------------------------

void ShowRecords(const FileType& type, std::string& data, size_t count, bool json) {
  bool many = type.Shape == Layout::RecordFile;
  if (json) std::printf(many ? "{\n  \"Records\": [" : "");
  for (size_t index = 1; index <= count; ++index) {
    std::span<uint8_t> record = RecordBytes(data, type, index);
    if (json) {
      std::printf("%s{\n", many ? (index > 1 ? ",\n    " : "\n    ") : "");
      for (size_t f = 0; f < type.Fields.size(); ++f) {
        const kit::FieldSpec& spec = type.Fields[f];
        std::printf("%s  \"%s\": %s%s\n", many ? "    " : "", std::string(spec.Name).c_str(),
                    JsonValue(spec, record).c_str(), f + 1 < type.Fields.size() ? "," : "");
      }
      std::printf("%s}", many ? "    " : "");
    } else {
      for (const kit::FieldSpec& spec : type.Fields) {
        std::string name = many ? Indexed(spec.Name, index) : std::string(spec.Name);
        std::printf("%s = %s\n", name.c_str(), ShownValue(spec, record).c_str());
      }
    }
  }
  if (json) std::printf(many ? "\n  ]\n}\n" : "\n");
}

void ShowRal(const std::vector<RalText>& texts, bool json) {
  if (json) {
    std::printf("{\n  \"TextCount\": %zu,\n  \"Texts\": [", texts.size());
    for (size_t n = 0; n < texts.size(); ++n) {
      std::printf("%s\n    {\"Colour\": %u, \"Text\": %s}", n > 0 ? "," : "", texts[n].Colour,
                  JsonString(Cp437ToUtf8(texts[n].Text)).c_str());
    }
    std::printf("\n  ]\n}\n");
    return;
  }
  std::printf("TextCount = %zu\n", texts.size());
  for (size_t n = 1; n <= texts.size(); ++n) {
    std::printf("Colour[%zu] = %u\n", n, texts[n - 1].Colour);
    std::printf("Text[%zu] = %s\n", n, Cp437ToUtf8(texts[n - 1].Text).c_str());
  }
}

// ---- Changes ------------------------------------------------------------

// Puts the assignments into the records; records beyond count are made
// (make) or refused (set).
bool ApplyToRecords(const FileType& type, std::string& data, size_t& count, bool grow,
                    const std::vector<Assignment>& changes, std::string& error) {
  for (const Assignment& change : changes) {
    size_t index = change.Index == 0 ? 1 : change.Index;
    if (type.Shape == Layout::OneRecord && change.Index > 1) {
      error = std::string(type.Name) + " is one record: " + change.Field + " takes no number";
      return false;
    }
    if (index > count) {
      if (!grow) {
        error = "record " + std::to_string(index) + " does not exist (the file has " +
                std::to_string(count) + ")";
        return false;
      }
      count = index;
      data.resize(count * type.RecordSize, '\0');
    }
  }
  for (const Assignment& change : changes) {
    const kit::FieldSpec* spec = kit::FindField(type.Fields, change.Field);
    if (spec == nullptr) {
      error = std::string(type.Name) + " has no field " + change.Field;
      return false;
    }
    std::string value = change.Value;
    if (IsText(*spec) && !Utf8ToCp437(change.Value, value, error)) {
      error = change.Field + ": " + error;
      return false;
    }
    std::span<uint8_t> record = RecordBytes(data, type, change.Index == 0 ? 1 : change.Index);
    if (std::string problem = kit::SetFieldValue(*spec, record, value); !problem.empty()) {
      error = change.Field + "=" + change.Value + ": " + problem;
      return false;
    }
  }
  return true;
}

bool ApplyToRal(std::vector<RalText>& texts, bool grow, const std::vector<Assignment>& changes,
                std::string& error) {
  for (const Assignment& change : changes) {
    if (change.Field != "TextCount") continue;
    std::optional<size_t> count =
        change.Value == "0" ? std::optional<size_t>(0) : ParseIndex(change.Value);
    if (!count || *count > 0xFFFF) {
      error = "TextCount=" + change.Value + ": expected a number of texts up to 65535";
      return false;
    }
    texts.resize(*count);
  }
  for (const Assignment& change : changes) {
    if (change.Field == "TextCount") continue;
    if (change.Field != "Text" && change.Field != "Colour") {
      error = "a .RAL file has no field " + change.Field + " (TextCount, Text[n], Colour[n])";
      return false;
    }
    if (change.Index == 0) {
      error = change.Field + " needs the text's number, as in " + change.Field + "[1]";
      return false;
    }
    if (change.Index > texts.size()) {
      if (!grow) {
        error = "text " + std::to_string(change.Index) + " does not exist (the file has " +
                std::to_string(texts.size()) + ")";
        return false;
      }
      texts.resize(change.Index);
    }
    RalText& text = texts[change.Index - 1];
    if (change.Field == "Colour") {
      std::optional<size_t> colour =
          change.Value == "0" ? std::optional<size_t>(0) : ParseIndex(change.Value);
      if (!colour || *colour > 255) {
        error = "Colour=" + change.Value + ": expected a whole number from 0 to 255";
        return false;
      }
      text.Colour = static_cast<uint8_t>(*colour);
    } else if (!Utf8ToCp437(change.Value, text.Text, error)) {
      error = "Text: " + error;
      return false;
    }
  }
  return true;
}

bool ParseAssignments(std::span<char* const> args, std::vector<Assignment>& out,
                      std::string& error) {
  for (char* arg : args) {
    Assignment change;
    if (!ParseAssignment(arg, change, error)) return false;
    out.push_back(change);
  }
  return true;
}

bool WriteData(platform::File& file, const std::string& data, uint64_t oldSize,
               std::string& error) {
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data.data()), data.size());
  uint16_t err = file.WriteAt(0, bytes);
  if (err == platform::kNoError && data.size() < oldSize) err = file.Truncate(data.size());
  if (err == platform::kNoError) err = file.Close();
  if (err != platform::kNoError) {
    error = "cannot write " + file.Path() + " (DOS error " + std::to_string(err) + ")";
    return false;
  }
  return true;
}

// ---- Commands -----------------------------------------------------------

// Options before the positional arguments: --json, --force, --type TYPE.
struct Options {
  bool Json = false;
  bool Force = false;
  const FileType* Type = nullptr;
  std::vector<char*> Rest;
};

bool ParseOptions(std::span<char*> args, Options& options, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (!options.Rest.empty() || !arg.starts_with("--")) {
      options.Rest.push_back(args[i]);
    } else if (arg == "--json") {
      options.Json = true;
    } else if (arg == "--force") {
      options.Force = true;
    } else if (arg == "--type" && i + 1 < args.size()) {
      options.Type = TypeNamed(args[++i]);
      if (options.Type == nullptr) {
        error = "unknown type " + std::string(args[i]) + " (" + TypeNames() + ")";
        return false;
      }
    } else {
      error = "unknown option " + std::string(arg);
      return false;
    }
  }
  return true;
}

const FileType* TypeFor(const Options& options, const std::string& path, std::string& error) {
  const FileType* type = options.Type != nullptr ? options.Type : TypeOfFile(path);
  if (type == nullptr)
    error = path + ": type unknown from the name; give --type (" + TypeNames() + ")";
  return type;
}

int Show(const Options& options) {
  if (options.Rest.size() != 1) return Fail("show takes one file (rafile --help)");
  std::string path = options.Rest[0], error, data;
  const FileType* type = TypeFor(options, path, error);
  if (type == nullptr) return Fail(error);
  platform::File file;
  if (uint16_t err = file.Open(path, platform::Access::Read, platform::Share::DenyWrite);
      err != platform::kNoError) {
    return Fail("cannot open " + path + " (DOS error " + std::to_string(err) + ")");
  }
  if (!ReadFile(file, data, error)) return Fail(error);
  if (type->Shape == Layout::LanguageText) {
    std::vector<RalText> texts;
    if (!ParseRal(data, texts, error)) return Fail(path + ": " + error);
    ShowRal(texts, options.Json);
    return 0;
  }
  size_t count = 0;
  if (!CountRecords(*type, path, data.size(), count, error)) return Fail(error);
  ShowRecords(*type, data, count, options.Json);
  return 0;
}

int Make(const Options& options) {
  if (options.Rest.size() < 2) return Fail("make takes a type and a file (rafile --help)");
  const FileType* type = TypeNamed(options.Rest[0]);
  if (type == nullptr) {
    return Fail("unknown type " + std::string(options.Rest[0]) + " (" + TypeNames() + ")");
  }
  std::string path = options.Rest[1], error, data;
  std::vector<Assignment> changes;
  if (!ParseAssignments(std::span(options.Rest).subspan(2), changes, error)) return Fail(error);
  if (!options.Force && platform::FileExists(path)) {
    return Fail(path + " exists; change it with set, or give --force");
  }
  if (type->Shape == Layout::LanguageText) {
    std::vector<RalText> texts;
    if (!ApplyToRal(texts, true, changes, error) || !BuildRal(texts, data, error)) {
      return Fail(error);
    }
  } else {
    size_t count = 1;
    data.assign(type->RecordSize, '\0');
    if (type->Name == "CONFIG.RA") {
      // The version the kit requires, unless the fields say otherwise.
      data[1] = 0x02;
    }
    if (!ApplyToRecords(*type, data, count, true, changes, error)) return Fail(error);
  }
  platform::File file;
  if (uint16_t err = file.Create(path, platform::Share::DenyAll); err != platform::kNoError) {
    return Fail("cannot create " + path + " (DOS error " + std::to_string(err) + ")");
  }
  return WriteData(file, data, 0, error) ? 0 : Fail(error);
}

int Set(const Options& options) {
  if (options.Rest.size() < 2) return Fail("set takes a file and Field=value (rafile --help)");
  std::string path = options.Rest[0], error, data;
  const FileType* type = TypeFor(options, path, error);
  if (type == nullptr) return Fail(error);
  std::vector<Assignment> changes;
  if (!ParseAssignments(std::span(options.Rest).subspan(1), changes, error)) return Fail(error);
  platform::File file;
  if (uint16_t err = file.Open(path, platform::Access::ReadWrite, platform::Share::DenyAll);
      err != platform::kNoError) {
    return Fail("cannot open " + path + " (DOS error " + std::to_string(err) + ")");
  }
  if (!ReadFile(file, data, error)) return Fail(error);
  uint64_t oldSize = data.size();
  if (type->Shape == Layout::LanguageText) {
    std::vector<RalText> texts;
    if (!ParseRal(data, texts, error)) return Fail(path + ": " + error);
    if (!ApplyToRal(texts, false, changes, error) || !BuildRal(texts, data, error)) {
      return Fail(error);
    }
  } else {
    size_t count = 0;
    if (!CountRecords(*type, path, data.size(), count, error) ||
        !ApplyToRecords(*type, data, count, false, changes, error)) {
      return Fail(error);
    }
  }
  return WriteData(file, data, oldSize, error) ? 0 : Fail(error);
}

}  // namespace
}  // namespace rafile

int main(int argc, char** argv) {
  using namespace rafile;
  if (argc < 2) return Fail("no command (rafile --help)");
  std::string_view command = argv[1];
  Options options;
  std::string error;
  if (!ParseOptions(std::span(argv + 2, static_cast<size_t>(argc - 2)), options, error)) {
    return Fail(error);
  }
  if (command == "show") return Show(options);
  if (command == "make") return Make(options);
  if (command == "set") return Set(options);
  if (command == "--help" || command == "help") {
    std::fputs(kUsage.data(), stdout);
    return 0;
  }
  return Fail("unknown command " + std::string(command) + " (rafile --help)");
}

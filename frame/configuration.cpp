#include "frame/configuration.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "frame/console.h"
#include "frame/files.h"
#include "frame/text.h"

namespace zelto {

namespace {

// A value longer than its field's design capacity is cut to it.
std::string Capped(std::string value, std::size_t capacity) {
  if (value.size() > capacity) value.resize(capacity);
  return value;
}

// "path ! line name": the path keeps its case, the line name is upper case.
std::string AddMailerLog(Settings& settings, std::string value) {
  MailerLogEntry entry;
  const int bang = PosOf(value, "!");
  if (bang > 0) {
    entry.path = Left(value, bang - 1);
    TrimRight(entry.path);
    std::string name = UpperCased(Mid(value, bang + 1, 0));
    TrimLeft(name);
    name = Left(name, static_cast<int>(kLineNameLength));
    // "X" has always stood for an entry without a line name: a line named
    // "x" or "X" is numbered like one.
    if (name != "X") entry.lineName = std::move(name);
  } else {
    entry.path = value;
  }
  settings.MAILERLOG.push_back(std::move(entry));
  return {};
}

// Whether a keyword takes a value, and so which characters a line is
// compared on: a flag is matched on its letters alone, as is ZELTOLOGFILE
// (whose value may be left out: a run log without a name), so that any line
// that begins with them counts; every other keyword is matched with the
// blank behind it, and a line that holds it alone has lost its value.
enum class Value { kNone, kOptional, kRequired };

// Which part of a line in a UTF-8 configuration is text, converted to code
// page 437 before it is upper-cased or cut to its field: the whole line of a
// name keyword (its keyword and addresses are ASCII), the part of a
// MAILERLOG line behind its "!". Paths keep their bytes, as the file system
// has them.
enum class Utf8Text { kNone, kWholeLine, kBehindBang };

// How a keyword's value goes into the settings; a text when the value is
// refused, else "".
using ApplyValue = std::string (*)(Settings& settings, std::string value);

struct Keyword {
  std::string_view name;  // upper case
  Value value;
  bool keepsCase;  // the value as written; else upper case
  Utf8Text utf8;
  ApplyValue apply;
};

// How the values are applied: a directory gets its "/", a name is cut to
// its field, a list entry is added, a flag is set.
template <std::string Settings::*kField>
std::string SetDirectory(Settings& settings, std::string value) {
  settings.*kField = std::move(value);
  AddTrailingSlash(settings.*kField);
  return {};
}

template <std::string Settings::*kField>
std::string SetPath(Settings& settings, std::string value) {
  settings.*kField = std::move(value);
  return {};
}

template <std::string Settings::*kField, std::size_t kCapacity>
std::string SetName(Settings& settings, std::string value) {
  settings.*kField = Capped(std::move(value), kCapacity);
  return {};
}

template <std::vector<std::string> Settings::*kList>
std::string AddEntry(Settings& settings, std::string value) {
  (settings.*kList).push_back(std::move(value));
  return {};
}

template <bool Settings::*kFlag>
std::string SetFlag(Settings& settings, std::string) {
  settings.*kFlag = true;
  return {};
}

std::string SetMailer(Settings& settings, std::string value) {
  if (DialectOfMailerValue(value, settings.MAILER)) return {};
  settings.mailerUnknown = true;
  return "unknown MAILER value '" + value + "'";
}

std::string SetRunLog(Settings& settings, std::string value) {
  settings.ZELTOLOGFILE = std::move(value);
  settings.runLogEnabled = true;
  return {};
}

std::string SetHistory(Settings& settings, std::string value) {
  settings.historyOff = UpperCased(value) == "NONE";
  settings.HISTORY = settings.historyOff ? std::string() : std::move(value);
  return {};
}

// A count of days from 1 on; beyond a century it is as good as forever.
std::string SetHistoryDays(Settings& settings, std::string value) {
  const bool digits = !value.empty() && std::all_of(value.begin(), value.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; });
  const std::int64_t days = digits ? ReadNumber(value) : 0;
  if (days < 1) return "HISTORYDAYS value '" + value + "' is no number of days from 1 on";
  settings.HISTORYDAYS = static_cast<int>(std::min<std::int64_t>(days, 36600));
  return {};
}

// GERMAN or ENGLISH; any other value keeps the language set so far.
std::string SetLanguage(Settings& settings, std::string value) {
  if (value == "GERMAN") {
    settings.language = Language::kGerman;
  } else if (value == "ENGLISH") {
    settings.language = Language::kEnglish;
  } else {
    return "unknown REPORTLANGUAGE value '" + value + "' (GERMAN or ENGLISH)";
  }
  return {};
}

// A whole number of days from 1 to 36600 (a century) in text; 0 for any
// other text.
int DaysOf(std::string_view text) {
  const bool digits =
      !text.empty() && text.size() <= 5 &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  const std::int64_t days = digits ? ReadNumber(text) : 0;
  return days <= 36600 ? static_cast<int>(days) : 0;
}

// "ADDRESS [N[/M]]": a link, in trouble after N whole days without a good
// session and critical after M (M >= N; N alone: M is N + 4).
std::string AddLink(Settings& settings, std::string value) {
  const std::string refused =
      "LINK value '" + value +
      "' is no link (accepted: ADDRESS, ADDRESS N, ADDRESS N/M with 1 <= N <= M)";
  const std::size_t blank = value.find(' ');
  const std::optional<FidoAddress> address = ParseFidoAddress(value.substr(0, blank));
  if (!address) return refused;
  LinkEntry entry;
  entry.address = *address;
  if (blank != std::string::npos) {
    std::string rule = value.substr(blank + 1);
    TrimLeft(rule);
    const std::size_t slash = rule.find('/');
    entry.warnDays = DaysOf(std::string_view(rule).substr(0, slash));
    entry.criticalDays = slash == std::string::npos
                             ? (entry.warnDays > 0 ? entry.warnDays + 4 : 0)
                             : DaysOf(std::string_view(rule).substr(slash + 1));
    if (entry.warnDays < 1 || entry.criticalDays < entry.warnDays) return refused;
  }
  settings.LINK.push_back(entry);
  return {};
}

// The keywords, in the order in which a line is compared with them. A new
// keyword is a row here and its field in Settings.
constexpr Keyword kKeywords[] = {
    {"MAILER", Value::kRequired, false, Utf8Text::kNone, SetMailer},
    {"ZELTOLOGFILE", Value::kOptional, true, Utf8Text::kNone, SetRunLog},
    {"LINEAUSWERTUNG", Value::kNone, false, Utf8Text::kNone, SetFlag<&Settings::LINEAUSWERTUNG>},
    {"BINKDSTATISTIK", Value::kNone, false, Utf8Text::kNone, SetFlag<&Settings::BINKDSTATISTIK>},
    {"LINKSTATUS", Value::kNone, false, Utf8Text::kNone, SetFlag<&Settings::LINKSTATUS>},
    {"INBOUNDDIR", Value::kRequired, true, Utf8Text::kNone, SetDirectory<&Settings::INBOUNDDIR>},
    {"ORIGIN", Value::kRequired, true, Utf8Text::kWholeLine,
     SetName<&Settings::ORIGIN, kOriginCapacity>},
    {"ABSENDERNAME", Value::kRequired, true, Utf8Text::kWholeLine,
     SetName<&Settings::ABSENDERNAME, kNameCapacity>},
    {"ANECHOEMPFAENGER", Value::kRequired, true, Utf8Text::kWholeLine,
     SetName<&Settings::ANECHOEMPFAENGER, kNameCapacity>},
    {"NETMAILDIR", Value::kRequired, true, Utf8Text::kNone, SetDirectory<&Settings::NETMAILDIR>},
    {"REPORTDIR", Value::kRequired, true, Utf8Text::kNone, SetDirectory<&Settings::REPORTDIR>},
    {"SYSOP", Value::kRequired, true, Utf8Text::kWholeLine,
     SetName<&Settings::SYSOP, kSysopCapacity>},
    {"MAILERLOG", Value::kRequired, true, Utf8Text::kBehindBang, AddMailerLog},
    {"ECHOAREA", Value::kRequired, false, Utf8Text::kNone, AddEntry<&Settings::ECHOAREA>},
    {"ANNAME", Value::kRequired, true, Utf8Text::kWholeLine, AddEntry<&Settings::ANNAME>},
    {"HISTORY", Value::kRequired, true, Utf8Text::kNone, SetHistory},
    {"HISTORYDAYS", Value::kRequired, false, Utf8Text::kNone, SetHistoryDays},
    {"JSONFILE", Value::kRequired, true, Utf8Text::kNone, SetPath<&Settings::JSONFILE>},
    {"HTMLFILE", Value::kRequired, true, Utf8Text::kNone, SetPath<&Settings::HTMLFILE>},
    {"REPORTLANGUAGE", Value::kRequired, false, Utf8Text::kNone, SetLanguage},
    {"BINKDCONFIG", Value::kRequired, true, Utf8Text::kNone, SetPath<&Settings::BINKDCONFIG>},
    {"LINK", Value::kRequired, false, Utf8Text::kNone, AddLink},
};

// The keyword that the (upper-case) line begins with, with the blank behind
// it where the keyword takes a value; none for any other line.
const Keyword* KeywordOf(std::string_view line) {
  for (const Keyword& keyword : kKeywords) {
    const std::size_t n = keyword.name.size();
    if (line.starts_with(keyword.name) &&
        (keyword.value != Value::kRequired || (line.size() > n && line[n] == ' '))) {
      return &keyword;
    }
  }
  return nullptr;
}

void ConvertTextValue(std::string& line, Utf8Text text, bool& replaced) {
  std::size_t from = std::string::npos;
  if (text == Utf8Text::kWholeLine) from = 0;
  if (text == Utf8Text::kBehindBang) from = line.find('!');
  if (from == std::string::npos) return;
  std::string value = line.substr(from);
  if (Utf8ToCp437(value, replaced)) line.replace(from, std::string::npos, value);
}

// A CR, ^A or other control byte inside a value would go verbatim into the
// packets and messages and there start control lines (PATH, SEEN-BY) of its
// own: a keyword line holding one is refused as a whole. (A file with CR-only
// line ends arrives as one such line.)
bool HoldsControlBytes(std::string_view line) {
  return std::any_of(line.begin(), line.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 32 || c == '\x7F'; });
}

// Why a line that begins with no keyword is passed over: say so, or the
// sysop never learns that a misspelt keyword left its setting unset.
std::string PassedOver(const std::string& upper, const std::string& preserved) {
  for (const Keyword& keyword : kKeywords) {
    if (keyword.value == Value::kRequired && upper == keyword.name) {
      return std::string(keyword.name) + " without a value";
    }
  }
  return "unknown keyword '" + preserved.substr(0, preserved.find(' ')) + "'";
}

// The character set of the configuration: UTF-8 when the whole file is
// well-formed UTF-8 and holds text beyond ASCII (as editors write today),
// else code page 437. Reads the file and rewinds it.
Charset CharsetOf(std::FILE* file) {
  std::string bytes;
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  std::rewind(file);
  const bool beyondAscii =
      std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
  return beyondAscii && IsUtf8(bytes) ? Charset::kUtf8 : Charset::kCp437;
}

}  // namespace

std::string ApplyConfigurationLine(Settings& settings, std::string line) {
  for (char& c : line) {
    if (c == '\t') c = ' ';
  }
  Trim(line);
  const Keyword* keyword = KeywordOf(UpperCased(line));
  bool replaced = false;
  if (keyword != nullptr && settings.charset == Charset::kUtf8) {
    ConvertTextValue(line, keyword->utf8, replaced);
  }
  const std::string preserved = line;
  UpperCase(line);
  if (line.empty() || line[0] == ';') return {};
  if (keyword == nullptr) return PassedOver(line, preserved);
  const std::string name(keyword->name);
  if (HoldsControlBytes(line)) return name + " value with control bytes refused";
  // The value behind the keyword, from the upper-cased line or from the
  // case-preserving copy (both have the same positions).
  std::string value = (keyword->keepsCase ? preserved : line).substr(name.size());
  TrimLeft(value);
  std::string warning = keyword->apply(settings, std::move(value));
  if (warning.empty() && replaced) {
    warning = "a character without a code page 437 form is written as '?'";
  }
  return warning;
}

void ApplyConfigurationDefaults(Settings& settings) {
  if (settings.ABSENDERNAME.empty()) settings.ABSENDERNAME = settings.SYSOP;
  if (settings.ANECHOEMPFAENGER.empty()) settings.ANECHOEMPFAENGER = "All";
}

// No configuration line is longer than this; paths of any sane length fit.
constexpr std::size_t kConfigurationLineLimit = std::size_t{64} << 10;

Status ReadConfigurationFile(const std::string& fileName, Settings& settings, Console& console) {
  settings.ABSENDERNAME.clear();
  settings.ANECHOEMPFAENGER.clear();
  const std::string& name = fileName;
  Status opened;
  FilePtr file = OpenFile(name, "r", &opened);
  if (!file) return Failed(opened.error, opened.why);
  settings.charset = CharsetOf(file.get());
  bool replaced = false;
  std::string probe;
  if (settings.charset == Charset::kUtf8 && !Utf8ToCp437(probe, replaced)) {
    Diagnose(console, name + ": read as code page 437: no converter from UTF-8",
             std::strerror(errno));
    settings.charset = Charset::kCp437;
  }
  std::string line;
  int lineNumber = 0;
  bool tooLong = false;
  while (ReadWholeLine(file.get(), line, kConfigurationLineLimit, tooLong)) {
    ++lineNumber;
    // An editor that saves UTF-8 may put a byte-order mark before the first
    // keyword; it is no part of the line.
    if (lineNumber == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    const std::string warning =
        tooLong ? Format("line longer than %zu bytes, passed over", kConfigurationLineLimit)
                : ApplyConfigurationLine(settings, line);
    if (!warning.empty()) Diagnose(console, Format("%s:%d", name.c_str(), lineNumber), warning);
  }
  file.reset();
  ApplyConfigurationDefaults(settings);
  if (settings.MAILERLOG.empty()) Diagnose(console, name, "no MAILERLOG entry");
  // Only binkd writes the lines that the per-node section counts.
  if (settings.BINKDSTATISTIK && settings.MAILER != kBinkd) {
    Diagnose(console, name, "BINKDSTATISTIK needs MAILER BINKD; the report has no binkd section");
  }
  // The link watch reads binkd's verdicts on its sessions, day after day
  // from the history.
  if (settings.LINKSTATUS && settings.MAILER != kBinkd) {
    Diagnose(console, name, "LINKSTATUS needs MAILER BINKD; the report has no link section");
  } else if (settings.LINKSTATUS && settings.historyOff) {
    Diagnose(console, name,
             "LINKSTATUS needs a history, not HISTORY NONE; the report has no link section");
  }
  return {};
}

}  // namespace zelto

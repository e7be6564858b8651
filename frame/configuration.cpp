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

// The MAILER value selects the first dialect whose name it abbreviates;
// BINKD comes last, so that "B" to "BINK" keep selecting BINK.
bool SetMailer(Settings& settings, const std::string& value) {
  static constexpr std::pair<std::string_view, Dialect> kNames[] = {
      {"CANTA", kCanta}, {"BINK", kBink}, {"XENIA", kXenia}, {"BINKD", kBinkd}};
  for (const auto& [name, dialect] : kNames) {
    if (value.size() <= name.size() && name.substr(0, value.size()) == value) {
      settings.MAILER = dialect;
      return true;
    }
  }
  return false;
}

// The keywords a line can begin with, without their separating blank: a line
// that holds one of them alone has lost its value.
constexpr std::string_view kKeywords[] = {
    "MAILERLOG",    "MAILER",           "ZELTOLOGFILE", "LINEAUSWERTUNG", "INBOUNDDIR", "ORIGIN",
    "ABSENDERNAME", "ANECHOEMPFAENGER", "NETMAILDIR",   "SYSOP",          "ECHOAREA",   "ANNAME"};

// "path ! line name": the path keeps its case, the line name is upper case.
void AddMailerLog(Settings& settings, const std::string& upper, const std::string& preserved) {
  MailerLogEntry entry;
  const int bang = PosOf(upper, "!");
  if (bang > 0) {
    entry.path = Left(preserved, bang - 1);
    TrimRight(entry.path);
    entry.lineName = Mid(upper, bang + 1, 0);
    TrimLeft(entry.lineName);
    entry.lineName = Left(entry.lineName, static_cast<int>(kLineNameLength));
  } else {
    entry.path = preserved;
    entry.lineName = "X";
  }
  settings.MAILERLOG.push_back(std::move(entry));
}

// In a UTF-8 configuration the text values become code page 437 before they
// are upper-cased or cut to their fields: the whole line of a name keyword
// (its keyword and addresses are ASCII), the part of a MAILERLOG line behind
// its "!". Paths keep the bytes they are, as the file system has them.
void ConvertTextValue(std::string& line, bool& replaced) {
  static constexpr std::string_view kTextKeywords[] = {"SYSOP ", "ORIGIN ", "ABSENDERNAME ",
                                                       "ANECHOEMPFAENGER ", "ANNAME "};
  const std::string head = UpperCased(std::string_view(line).substr(0, 17));
  const auto starts = [&](std::string_view keyword) { return head.rfind(keyword, 0) == 0; };
  std::size_t from = std::string::npos;
  if (starts("MAILERLOG ")) {
    from = line.find('!');
  } else if (std::any_of(std::begin(kTextKeywords), std::end(kTextKeywords), starts)) {
    from = 0;
  }
  if (from == std::string::npos) return;
  std::string value = line.substr(from);
  if (Utf8ToCp437(value, replaced)) line.replace(from, std::string::npos, value);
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
  bool replaced = false;
  if (settings.charset == Charset::kUtf8) ConvertTextValue(line, replaced);
  const std::string preserved = line;
  UpperCase(line);
  if (line.empty() || line[0] == ';') return {};

  // A CR, ^A or other control byte inside a value would go verbatim into the
  // packets and messages and there start control lines (PATH, SEEN-BY) of its
  // own: a keyword line holding one is refused as a whole. (A file with CR-only
  // line ends arrives as one such line.)
  static constexpr std::string_view kKeywordLines[] = {
      "MAILER ", "ZELTOLOGFILE",  "LINEAUSWERTUNG",    "INBOUNDDIR ",
      "ORIGIN ", "ABSENDERNAME ", "ANECHOEMPFAENGER ", "NETMAILDIR ",
      "SYSOP ",  "MAILERLOG ",    "ECHOAREA ",         "ANNAME "};
  const bool keyword =
      std::any_of(std::begin(kKeywordLines), std::end(kKeywordLines),
                  [&](std::string_view k) { return line.compare(0, k.size(), k) == 0; });
  const bool control = std::any_of(line.begin(), line.end(), [](char c) {
    return static_cast<unsigned char>(c) < 32 || c == '\x7F';
  });
  if (keyword && control) return "value with control bytes refused";

  // The value from a 1-based position, from the upper-cased line or from the
  // case-preserving copy (both have the same positions).
  auto upperValue = [&](int from) {
    std::string v = Mid(line, from, 0);
    TrimLeft(v);
    return v;
  };
  auto preservedValue = [&](int from) {
    std::string v = Mid(preserved, from, 0);
    TrimLeft(v);
    return v;
  };
  auto starts = [&](std::string_view keyword) {
    return line.compare(0, keyword.size(), keyword) == 0;
  };

  if (starts("MAILER ")) {
    const std::string value = upperValue(8);
    if (!SetMailer(settings, value)) {
      settings.mailerUnknown = true;
      return "unknown MAILER value '" + value + "'";
    }
  } else if (starts("ZELTOLOGFILE")) {
    settings.ZELTOLOGFILE = preservedValue(13);
    settings.runLogEnabled = true;
  } else if (starts("LINEAUSWERTUNG")) {
    settings.LINEAUSWERTUNG = true;
  } else if (starts("BINKDSTATISTIK")) {
    settings.BINKDSTATISTIK = true;
  } else if (starts("INBOUNDDIR ")) {
    settings.INBOUNDDIR = preservedValue(12);
    AddTrailingSlash(settings.INBOUNDDIR);
  } else if (starts("ORIGIN ")) {
    settings.ORIGIN = Capped(preservedValue(8), kOriginCapacity);
  } else if (starts("ABSENDERNAME ")) {
    settings.ABSENDERNAME = Capped(preservedValue(14), kNameCapacity);
  } else if (starts("ANECHOEMPFAENGER ")) {
    settings.ANECHOEMPFAENGER = Capped(preservedValue(18), kNameCapacity);
  } else if (starts("NETMAILDIR ")) {
    settings.NETMAILDIR = preservedValue(12);
    AddTrailingSlash(settings.NETMAILDIR);
  } else if (starts("REPORTDIR ")) {
    settings.REPORTDIR = preservedValue(11);
    AddTrailingSlash(settings.REPORTDIR);
  } else if (starts("SYSOP ")) {
    settings.SYSOP = Capped(preservedValue(7), kSysopCapacity);
  } else if (starts("MAILERLOG ")) {
    AddMailerLog(settings, upperValue(11), preservedValue(11));
  } else if (starts("ECHOAREA ")) {
    settings.ECHOAREA.push_back(upperValue(10));
  } else if (starts("ANNAME ")) {
    settings.ANNAME.push_back(preservedValue(8));
  } else {
    // A line the reader passes over: say so, or the sysop never learns that
    // a misspelt keyword left its setting unset.
    const std::string word = preserved.substr(0, preserved.find(' '));
    for (std::string_view keyword : kKeywords) {
      if (line == keyword) return std::string(keyword) + " without a value";
    }
    return "unknown keyword '" + word + "'";
  }
  if (replaced) return "a character without a code page 437 form is written as '?'";
  return {};
}

void ApplyConfigurationDefaults(Settings& settings) {
  if (settings.ABSENDERNAME.empty()) settings.ABSENDERNAME = settings.SYSOP;
  if (settings.ANECHOEMPFAENGER.empty()) settings.ANECHOEMPFAENGER = "All";
}

// No configuration line is longer than this; paths of any sane length fit.
constexpr std::size_t kConfigurationLineLimit = std::size_t{64} << 10;

bool ReadConfiguration(const std::string& fileName, Settings& settings, Console& console) {
  settings.ABSENDERNAME.clear();
  settings.ANECHOEMPFAENGER.clear();
  const std::string& name = fileName;
  errno = 0;
  FilePtr file = OpenFile(name, "r");
  if (!file) {
    const int error = errno != 0 ? errno : EISDIR;
    Print(console, Format("Ich kann die Datei '%s' nicht oeffnen !?!", name.c_str()));
    (void)error;
    Diagnose(console, "cannot read configuration '" + name + "'", LastOpenError());
    return false;
  }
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
  return true;
}

}  // namespace zelto

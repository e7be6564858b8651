// The configuration record, filled once from the configuration file and only
// read afterwards. Fields are named after their keywords.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/dialect.h"
#include "frame/fido_address.h"
#include "frame/language.h"
#include "frame/status.h"

namespace zelto {

struct Console;

// How the configuration file is written: code page 437 (and any file that is
// not UTF-8), or UTF-8 with text beyond ASCII, whose text values are
// converted to code page 437.
enum class Charset { kCp437, kUtf8 };

struct MailerLogEntry {
  std::string path;  // case as written
  // Upper case, at most 15 characters; none when the entry names no line (the
  // report then numbers it).
  std::optional<std::string> lineName;
};

// Design capacities of the single-valued name texts; longer values are cut.
// Paths keep their whole length.
inline constexpr std::size_t kOriginCapacity = 96;
inline constexpr std::size_t kNameCapacity = 120;
inline constexpr std::size_t kSysopCapacity = 60;
inline constexpr std::size_t kLineNameLength = 15;

// A LINK entry: a link that the node expects good sessions with, and after
// how many whole days without one it is in trouble (warnDays) and critical
// (criticalDays); 0 for both: the default rule.
struct LinkEntry {
  FidoAddress address;
  int warnDays = 0;
  int criticalDays = 0;
  bool operator==(const LinkEntry&) const = default;
};

struct Settings {
  Charset charset = Charset::kCp437;  // of the configuration file, found before its lines are read
  Dialect MAILER = kNoDialect;        // whose log lines are read
  bool mailerUnknown = false;         // a MAILER value that names no dialect: the run fails
  std::string ZELTOLOGFILE;
  bool runLogEnabled = false;
  bool LINEAUSWERTUNG = false;
  bool BINKDSTATISTIK = false;  // the per-node section of a binkd log
  // The link section: which expected link has gone quiet, and why (binkd's
  // log and a history only).
  bool LINKSTATUS = false;
  std::string INBOUNDDIR;  // ends in "/" once set
  std::string NETMAILDIR;  // ends in "/" once set
  std::string REPORTDIR;   // ends in "/" once set; empty: beside the configuration
  std::string ORIGIN;
  std::string ABSENDERNAME;
  std::string ANECHOEMPFAENGER;
  std::string SYSOP;
  std::vector<MailerLogEntry> MAILERLOG;
  std::vector<std::string> ECHOAREA;  // upper case
  std::vector<std::string> ANNAME;    // case as written
  // The history store's path as written; empty: named after the
  // configuration (zelto.db beside zelto.out). HISTORY NONE: no history.
  std::string HISTORY;
  bool historyOff = false;
  int HISTORYDAYS = 1100;  // days the history keeps, three years
  // The analysed day's or period's figures as JSON, and as an HTML page,
  // written on every run beside the report (paths as written); empty: none.
  std::string JSONFILE;
  std::string HTMLFILE;
  // REPORTLANGUAGE: the report, the posted mail and the console texts.
  Language language = Language::kGerman;
  // The link watch: binkd's configuration, whose "node" lines with a
  // password name links (path as written; empty: none), and LINK entries.
  std::string BINKDCONFIG;
  std::vector<LinkEntry> LINK;
  // Not a keyword: set by the run when it evaluates the link watch, so that
  // the analysis keeps each binkd node's link day (good sessions, failures
  // and their reasons) even when the failure section is not reported.
  bool countLinkDays = false;
};

// Applies one configuration line (as read, line end included or not). In a
// UTF-8 configuration, the text values (SYSOP, ORIGIN, ABSENDERNAME,
// ANECHOEMPFAENGER, the name of ANNAME, the line name of MAILERLOG) are
// converted to code page 437 first; paths keep their bytes.
// Returns why the line was passed over or its value refused (an unknown
// keyword, a keyword without a value, an unknown MAILER value, a value
// holding control bytes; each names its keyword), or that a character had
// no code page 437 form, else "".
std::string ApplyConfigurationLine(Settings& settings, std::string line);

// The defaults that follow the last line: SYSOP as ABSENDERNAME, "All".
void ApplyConfigurationDefaults(Settings& settings);

// Reads the configuration file into settings, which keeps what it held before
// apart from ABSENDERNAME, ANECHOEMPFAENGER and the character set, which the
// whole file decides. When the file cannot be opened, what failed (the
// caller shows it). A UTF-8 byte-order mark before the first line is
// skipped; every line passed over, and an empty MAILERLOG list, is a warning
// on standard error.
Status ReadConfigurationFile(const std::string& fileName, Settings& settings, Console& console);

}  // namespace zelto

// The configuration record, filled once from the configuration file and only
// read afterwards. Fields are named after their keywords.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelto {

struct Console;

// The mailer whose log lines are read (MAILER); CANTA and BINK share a reader.
enum class Dialect { kNoDialect, kCanta, kBink, kXenia, kBinkd };
using enum Dialect;

struct MailerLogEntry {
  std::string path;      // case as written
  std::string lineName;  // upper case, at most 15 characters; "X" means none
};

// Design capacities of the single-valued name texts; longer values are cut.
// Paths keep their whole length.
inline constexpr std::size_t kOriginCapacity = 96;
inline constexpr std::size_t kNameCapacity = 120;
inline constexpr std::size_t kSysopCapacity = 60;
inline constexpr std::size_t kLineNameLength = 15;

struct Settings {
  Dialect MAILER = kNoDialect;
  std::string ZELTOLOGFILE;
  bool runLogEnabled = false;
  bool LINEAUSWERTUNG = false;
  bool BINKDSTATISTIK = false;  // the per-node section of a binkd log
  std::string INBOUNDDIR;       // ends in "/" once set
  std::string NETMAILDIR;       // ends in "/" once set
  std::string REPORTDIR;        // ends in "/" once set; empty: beside the configuration
  std::string ORIGIN;
  std::string ABSENDERNAME;
  std::string ANECHOEMPFAENGER;
  std::string SYSOP;
  std::vector<MailerLogEntry> MAILERLOG;
  std::vector<std::string> ECHOAREA;  // upper case
  std::vector<std::string> ANNAME;    // case as written
};

// Applies one configuration line (as read, line end included or not).
// Returns why the line was passed over or its value refused (an unknown
// keyword, a keyword without a value, an unknown MAILER value, a value
// holding control bytes), else "".
std::string ApplyConfigurationLine(Settings& settings, std::string line);

// The defaults that follow the last line: SYSOP as ABSENDERNAME, "All".
void ApplyConfigurationDefaults(Settings& settings);

// Reads the configuration file into settings, which keeps what it held before
// apart from ABSENDERNAME and ANECHOEMPFAENGER. False, after a message on the
// console and standard error, when the file cannot be opened. A UTF-8
// byte-order mark before the first line is skipped; every line passed over,
// and an empty MAILERLOG list, is a warning on standard error.
bool ReadConfiguration(const std::string& fileName, Settings& settings, Console& console);

}  // namespace zelto

#include "run/command_line.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <string_view>

#include "frame/text.h"

namespace zelto {

namespace {

// The report and previous report sit beside the configuration file, named
// after its stem (the name without its last extension).
// Returns the German message when the name is refused, else "".
std::string NamesFromConfigFile(Run& run, const std::string& file) {
  const std::filesystem::path path(file);
  // A configuration named *.out or *.old would itself be overwritten or
  // rotated away by the report.
  if (path.extension() == ".out" || path.extension() == ".old") {
    return Format("Die Konfigurationsdatei '%s' darf nicht auf .out oder .old enden !?!",
                  file.c_str());
  }
  run.configFileName = file;
  run.reportFileName = std::filesystem::path(path).replace_extension(".out").string();
  run.previousReportFileName = std::filesystem::path(path).replace_extension(".old").string();
  return {};
}

// A past day given as YYYY-MM-DD becomes local noon of that day, an instant
// well inside the day whatever daylight saving does at its edges. Returns the
// German message when the text is no past day, else "".
std::string AnalysedDayFromDate(Run& run, const std::string& text) {
  namespace chrono = std::chrono;
  const std::string invalid =
      Format("Ungueltiges Datum '%s' !?! Erwartet wird JJJJ-MM-TT.", text.c_str());
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return invalid;
  int parts[3] = {};
  const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int i = 0; i < 3; ++i) {
    const char* first = text.data() + starts[i];
    const char* last = first + lengths[i];
    if (!std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; })) return invalid;
    std::from_chars(first, last, parts[i]);
  }
  // Both fields hold two digits here, so they are never negative.
  const chrono::year_month_day day{chrono::year(parts[0]),
                                   chrono::month(static_cast<unsigned>(parts[1])),
                                   chrono::day(static_cast<unsigned>(parts[2]))};
  // Mailer logs are younger than FidoNet; the lower bound also keeps the
  // instant clear of 0, which means "no day given".
  if (!day.ok() || parts[0] < 1980) return invalid;
  const std::tm now = LocalTime(run.clock.now());
  const chrono::year_month_day today{chrono::year(now.tm_year + 1900),
                                     chrono::month(static_cast<unsigned>(now.tm_mon + 1)),
                                     chrono::day(static_cast<unsigned>(now.tm_mday))};
  if (day >= today) return Format("Das Datum '%s' ist kein vergangener Tag !?!", text.c_str());
  std::tm noon{};
  noon.tm_year = parts[0] - 1900;
  noon.tm_mon = parts[1] - 1;
  noon.tm_mday = parts[2];
  noon.tm_hour = 12;
  noon.tm_isdst = -1;
  const std::time_t t = std::mktime(&noon);
  if (t == static_cast<std::time_t>(-1)) return invalid;
  run.analysedDay = t;
  return {};
}

// The value of a long option: behind its "=", or the next argument.
bool OptionValue(const std::vector<std::string>& arguments, std::size_t& i, std::string_view name,
                 std::string& value) {
  const std::string& argument = arguments[i];
  if (argument.size() > name.size() && argument[name.size()] == '=') {
    value = argument.substr(name.size() + 1);
    return true;
  }
  if (i + 1 >= arguments.size()) return false;
  value = arguments[++i];
  return true;
}

bool IsOption(const std::string& argument, std::string_view name) {
  return argument.compare(0, name.size(), name) == 0 &&
         (argument.size() == name.size() || argument[name.size()] == '=');
}

}  // namespace

// The arguments are walked by hand rather than with getopt_long: the DOS-style
// switches -OUT and -Y are whole words in any letter case, and every other
// argument (such as "/Y" or "-YES") must pass unnoticed, which getopt would
// split into letters or report as an error.
CommandLineResult ReadCommandLine(Run& run, const std::vector<std::string>& arguments) {
  if (!arguments.empty()) {
    // The names come from the program path's stem up to its first "." when
    // the path names a ".EXE" (in any case); the path keeps its own case.
    const std::string& path = arguments[0];
    std::string upper = path;
    UpperCase(upper);
    if (PosOf(upper, ".EXE") > 0) {
      const std::string stem = Left(path, PosOf(path, "."));
      run.reportFileName = stem + "out";
      run.previousReportFileName = stem + "old";
      run.configFileName = stem + "cfg";
    }
  }
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") return {CommandLineResult::kHelp, ""};
    if (argument == "--version") return {CommandLineResult::kVersion, ""};
    if (argument == "--check") {
      run.checkOnly = true;
      continue;
    }
    if (argument == "--import") {
      run.importOnly = true;
      continue;
    }
    if (argument == "--repost") {
      run.repost = true;
      continue;
    }
    bool known = false;
    for (std::string_view name : {"--config", "--date"}) {
      if (!IsOption(argument, name)) continue;
      known = true;
      std::string value, error;
      if (!OptionValue(arguments, i, name, value) || value.empty()) {
        error = Format("Die Option %s braucht einen Wert !?!", std::string(name).c_str());
      } else {
        error =
            name == "--config" ? NamesFromConfigFile(run, value) : AnalysedDayFromDate(run, value);
      }
      if (!error.empty()) return {CommandLineResult::kError, error};
    }
    // A misspelt long option would otherwise pass unnoticed, and the run do
    // something else than asked (analyse today instead of the given day).
    if (!known && argument.compare(0, 2, "--") == 0) {
      return {CommandLineResult::kError,
              "unknown option '" + argument + "' (zelto --help lists the options)"};
    }
    std::string upper = argument;
    UpperCase(upper);
    if (upper == "-OUT") run.reportOnly = true;
    if (upper == "-Y") run.yesterday = true;
  }
  return {};
}

}  // namespace zelto

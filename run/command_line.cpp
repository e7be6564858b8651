#include "run/command_line.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <utility>

#include "frame/calendar.h"
#include "frame/console_texts.h"
#include "frame/text.h"

namespace zelto {

namespace {

// The report and previous report sit beside the configuration file, named
// after its stem (the name without its last extension).
// Why an option's value is refused: for standard error and the console.
struct Refusal {
  std::string error;
  std::string console;
  bool refused() const { return !error.empty(); }
};

// Refuses the name when it is one, else nothing.
Refusal NamesFromConfigFile(Run& run, const std::string& file) {
  const std::filesystem::path path(file);
  // A configuration named *.out or *.old would itself be overwritten or
  // rotated away by the report.
  if (path.extension() == ".out" || path.extension() == ".old") {
    return {Format("--config '%s': the report would overwrite it (accepted: --config FILE, "
                   "a name not ending in .out or .old)",
                   file.c_str()),
            ConsoleSays(run.console, ConsoleText::kConfigNameRefused, {file})};
  }
  run.configFileName = file;
  run.reportFileName = std::filesystem::path(path).replace_extension(".out").string();
  run.previousReportFileName = std::filesystem::path(path).replace_extension(".old").string();
  return {};
}

// A past day given as YYYY-MM-DD becomes local noon of that day, an instant
// well inside the day whatever daylight saving does at its edges. Refuses a
// text that is no past day.
Refusal AnalysedDayFromDate(Run& run, const std::string& text) {
  namespace chrono = std::chrono;
  const Refusal invalid = {
      Format("--date '%s': no date (accepted: --date YYYY-MM-DD, a past day from 1980 on; "
             "-Y for yesterday)",
             text.c_str()),
      ConsoleSays(run.console, ConsoleText::kInvalidDate, {text})};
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
  if (day >= today) {
    return {Format("--date '%s': not a past day (accepted: --date YYYY-MM-DD, a day before "
                   "today; -Y for yesterday)",
                   text.c_str()),
            ConsoleSays(run.console, ConsoleText::kNotPastDay, {text})};
  }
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

// The names come from the program path's stem up to its first "." when the
// path names a ".EXE" (in any case); the path keeps its own case.
void NamesFromProgramPath(Run& run, const std::string& path) {
  std::string upper = path;
  UpperCase(upper);
  if (PosOf(upper, ".EXE") > 0) {
    const std::string stem = Left(path, PosOf(path, "."));
    run.reportFileName = stem + "out";
    run.previousReportFileName = stem + "old";
    run.configFileName = stem + "cfg";
  }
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

// The period options: each reads a day "JJJJ-MM-TT" or a month "JJJJ-MM".
// --week's and --month's value may be left out (the last complete week or
// month): the next argument is taken as the value when it begins with a digit,
// as no switch or option does, so that a mistyped date is refused rather than
// passed over as an ignored argument.
struct PeriodOptionForm {
  std::string_view name;
  PeriodKind kind;
  bool withDay;   // a day, else a month
  bool optional;  // the value may be left out
};
constexpr PeriodOptionForm kPeriodOptions[] = {
    {"--week", PeriodKind::kWeek, true, true},
    {"--month", PeriodKind::kMonth, false, true},
    {"--from", PeriodKind::kRange, true, false},
    {"--to", PeriodKind::kRange, true, false},
};

// The options that take a value, with the forms they accept.
constexpr std::pair<std::string_view, std::string_view> kValueOptions[] = {
    {"--config", "--config FILE"},
    {"--date", "--date YYYY-MM-DD, a past day"},
    {"--json", "--json FILE, - for standard output"},
    {"--html", "--html FILE, - for standard output"},
};

constexpr const char* kPeriodForms =
    "zelto --week [JJJJ-MM-TT] | --month [JJJJ-MM] | --from JJJJ-MM-TT --to JJJJ-MM-TT"
    ", with -OUT and --config DATEI";

std::string AcceptedForm(const PeriodOptionForm& form) {
  if (form.kind == PeriodKind::kRange) return "--from JJJJ-MM-TT --to JJJJ-MM-TT";
  return std::string(form.name) + (form.withDay ? " [JJJJ-MM-TT]" : " [JJJJ-MM]");
}

bool StartsWithDigit(std::string_view text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

bool HasDateForm(std::string_view text, bool withDay) {
  const std::string_view form = withDay ? "0000-00-00" : "0000-00";
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (form[i] == '0' ? !digit : text[i] != '-') return false;
  }
  return true;
}

// The calendar day of a text of the day's or month's form (a month gives its
// first day); false when it is none, or older than mailer logs can be.
bool ReadDate(std::string_view text, bool withDay, LocalDate& date) {
  if (!HasDateForm(text, withDay)) return false;
  date = {0, 0, 1};
  std::from_chars(text.data(), text.data() + 4, date.year);
  std::from_chars(text.data() + 5, text.data() + 7, date.month);
  if (withDay) std::from_chars(text.data() + 8, text.data() + 10, date.day);
  return date.year >= 1980 && date.month >= 1 && date.month <= 12 && date.day >= 1 &&
         date.day <= DaysInMonth(date.year, date.month);
}

// What the command line gave of the period options.
struct PeriodOptions {
  std::vector<std::string_view> named;  // in their order
  PeriodRequest request;
};

// Reads the period option at arguments[i] (its value behind "=" or in the
// next argument) into options; the error when its value is missing or none.
std::string ReadPeriodOption(const PeriodOptionForm& form,
                             const std::vector<std::string>& arguments, std::size_t& i,
                             PeriodOptions& options) {
  const std::string& argument = arguments[i];
  const std::string kind = form.withDay ? "day" : "month";
  std::string value;
  bool given = argument.size() > form.name.size();
  if (given) {
    value = argument.substr(form.name.size() + 1);
  } else if (i + 1 < arguments.size() && (!form.optional || StartsWithDigit(arguments[i + 1]))) {
    value = arguments[++i];
    given = true;
  }
  LocalDate date{0, 0, 0};
  if (!given && !form.optional) {
    return Format("%s: a %s is needed (accepted: %s)", argument.c_str(), kind.c_str(),
                  AcceptedForm(form).c_str());
  }
  if (given && !ReadDate(value, form.withDay, date)) {
    return Format("%s: '%s' is no %s (accepted: %s)", std::string(form.name).c_str(), value.c_str(),
                  kind.c_str(), AcceptedForm(form).c_str());
  }
  options.named.push_back(form.name);
  if (form.name == "--to") {
    options.request.last = date;
  } else {
    options.request.kind = form.kind;
    options.request.day = date;
  }
  return {};
}

// The period the options ask for, in run.period; the error when they do not
// name one period, or come with an option of a day's run.
std::string TakePeriod(Run& run, const PeriodOptions& options) {
  if (options.named.empty()) return {};
  const auto count = [&options](std::string_view name) {
    return std::count(options.named.begin(), options.named.end(), name);
  };
  const std::string first(options.named.front());
  if (count("--week") + count("--month") + count("--from") != 1 || count("--to") > 1) {
    return first + ": one period at a time (accepted: " + kPeriodForms + ")";
  }
  if (count("--from") != count("--to")) {
    return first + ": --from and --to go together (accepted: --from JJJJ-MM-TT --to JJJJ-MM-TT)";
  }
  const PeriodRequest& request = options.request;
  if (request.kind == PeriodKind::kRange && request.last < request.day) {
    return Format(
        "--from %s: after --to %s (accepted: --from JJJJ-MM-TT --to JJJJ-MM-TT, the "
        "first day not after the last)",
        DateText(request.day).c_str(), DateText(request.last).c_str());
  }
  const std::pair<bool, const char*> dayRuns[] = {{run.yesterday, "-Y"},
                                                  {run.analysedDay != 0, "--date"},
                                                  {run.importOnly, "--import"},
                                                  {run.checkOnly, "--check"}};
  for (const auto& [given, name] : dayRuns) {
    if (given) return first + ": not with " + name + " (accepted: " + kPeriodForms + ")";
  }
  run.period = request;
  return {};
}

// Why --json and --html cannot be used as given, or "": they go with a run
// that writes a report, and at most one of them to standard output.
std::string OutputOptionsProblem(const Run& run) {
  if (run.jsonFile.empty() && run.htmlFile.empty()) return {};
  const std::string first = run.jsonFile.empty() ? "--html" : "--json";
  for (const auto& [given, name] :
       {std::pair{run.checkOnly, "--check"}, std::pair{run.importOnly, "--import"}}) {
    if (given) {
      return first + ": not with " + name +
             " (accepted: --json DATEI and --html DATEI with a day's or a period's run)";
    }
  }
  if (run.jsonFile == "-" && run.htmlFile == "-") {
    return "--json - and --html -: one of them at a time on standard output (accepted: "
           "--json - or --html -, the other to a file)";
  }
  return {};
}

// Why --links cannot be used as given, or "": it shows the watch of the
// newest recorded day and does nothing else.
std::string LinksOptionProblem(const Run& run) {
  if (!run.linksOnly) return {};
  const std::pair<bool, const char*> others[] = {
      {run.yesterday, "-Y"},
      {run.analysedDay != 0, "--date"},
      {run.importOnly, "--import"},
      {run.checkOnly, "--check"},
      {run.period.has_value(), "--week, --month or --from/--to"},
      {run.repost, "--repost"},
      {!run.jsonFile.empty(), "--json"},
      {!run.htmlFile.empty(), "--html"}};
  for (const auto& [given, name] : others) {
    if (given)
      return std::string("--links: not with ") + name + " (accepted: --links [--config DATEI])";
  }
  return {};
}

}  // namespace

Language LocaleLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view locale(value);
    const bool german = locale == "de" || locale.starts_with("de_") || locale.starts_with("de.") ||
                        locale.starts_with("de@");
    const bool plain = locale == "C" || locale == "POSIX" || locale.starts_with("C.");
    return german || plain ? Language::kGerman : Language::kEnglish;
  }
  return Language::kGerman;
}

// The arguments are walked by hand rather than with getopt_long: the DOS-style
// switches -OUT and -Y are whole words in any letter case, and every other
// argument (such as "/Y" or "-YES") must pass unnoticed, which getopt would
// split into letters or report as an error.
CommandLineResult ReadCommandLine(Run& run, const std::vector<std::string>& arguments) {
  if (!arguments.empty()) NamesFromProgramPath(run, arguments[0]);
  PeriodOptions periodOptions;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") return {CommandLineResult::kHelp, ""};
    if (argument == "--version") return {CommandLineResult::kVersion, ""};
    bool* const flag = argument == "--check"    ? &run.checkOnly
                       : argument == "--import" ? &run.importOnly
                       : argument == "--links"  ? &run.linksOnly
                       : argument == "--repost" ? &run.repost
                                                : nullptr;
    if (flag != nullptr) {
      *flag = true;
      continue;
    }
    bool known = false;
    for (const auto& [name, form] : kValueOptions) {
      if (!IsOption(argument, name)) continue;
      known = true;
      std::string value;
      Refusal refusal;
      if (!OptionValue(arguments, i, name, value) || value.empty()) {
        refusal = {Format("%s: a value is needed (accepted: %s)", std::string(name).c_str(),
                          std::string(form).c_str()),
                   ConsoleSays(run.console, ConsoleText::kOptionNeedsValue, {name})};
      } else if (name == "--json" || name == "--html") {
        (name == "--json" ? run.jsonFile : run.htmlFile) = value;
      } else {
        refusal =
            name == "--config" ? NamesFromConfigFile(run, value) : AnalysedDayFromDate(run, value);
      }
      if (refusal.refused()) return {CommandLineResult::kError, refusal.error, refusal.console};
    }
    for (const PeriodOptionForm& form : kPeriodOptions) {
      if (!IsOption(argument, form.name)) continue;
      known = true;
      const std::string error = ReadPeriodOption(form, arguments, i, periodOptions);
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
  const std::string periodError = TakePeriod(run, periodOptions);
  if (!periodError.empty()) return {CommandLineResult::kError, periodError};
  const std::string linksError = LinksOptionProblem(run);
  if (!linksError.empty()) return {CommandLineResult::kError, linksError};
  const std::string outputError = OutputOptionsProblem(run);
  if (!outputError.empty()) return {CommandLineResult::kError, outputError};
  return {};
}

}  // namespace zelto

// The command line of a run: the file names, the switches and the options.
#pragma once

#include <string>
#include <vector>

#include "frame/language.h"
#include "run/run.h"

namespace zelto {

// What the command line asks for: a run, the usage or version text, or
// nothing because an option is unusable: error holds "WHAT: REASON (accepted:
// FORMS)" for standard error, console the German console text beside it
// where the option has one.
struct CommandLineResult {
  enum Action { kRun, kHelp, kVersion, kError } action = kRun;
  std::string error;
  std::string console = {};
};

// The language of texts shown before a configuration is read (--help, the
// console text of an option error): the first of LC_ALL, LC_MESSAGES and
// LANG that is set and not empty decides; German for a German locale (de,
// de_*) and for C and POSIX (also when none is set), English for any other.
Language LocaleLanguage();

// Derives the three file names from the program path (or from --config FILE)
// and reads the switches -OUT and -Y (any letter case), --date, --check,
// --import and --repost, and the period of a report from the history (--week,
// --month, --from with --to: one of them, not with -Y, --date, --import or
// --check), and the extra outputs --json FILE and --html FILE ("-" for
// standard output, one of them at most; not with --check or --import);
// -h, --help and --version end the reading where they stand. Any
// other argument beginning with "--" is an error; other arguments are ignored.
CommandLineResult ReadCommandLine(Run& run, const std::vector<std::string>& arguments);

}  // namespace zelto

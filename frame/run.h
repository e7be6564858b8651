// The run record: everything that lives for one run, handed to every stage,
// so that a test can run one stage, or a whole run, in-process.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statistics.h"
#include "frame/clock.h"
#include "frame/console.h"
#include "frame/settings.h"

namespace zelto {

inline constexpr std::string_view kVersion = "Zelto/2 V0.03i";

struct Run {
  // Run parameters, set once at start-up.
  std::string configFileName = "zelto.cfg";
  std::string reportFileName = "zelto.out";
  std::string previousReportFileName = "zelto.old";
  bool reportOnly = false;  // -OUT
  bool yesterday = false;   // -Y
  std::time_t analysedDay = 0;  // an instant of a past day to analyse whole; 0: none
  int exitCode = 0;         // 13 once a packet or netmail message is written
  bool finished = false;    // a fatal error ended the run; later stages are skipped

  Settings settings;
  Console console;
  Clock clock;
  Statistics statistics;
  int messageCounter = 1;  // run-wide, advanced once per posted message
};

// What the command line asks for: a run, the usage or version text, or
// nothing because an option is unusable (error holds the German message).
struct CommandLineResult {
  enum Action { kRun, kHelp, kVersion, kError } action = kRun;
  std::string error;
};

// Derives the three file names from the program path (or from --config FILE)
// and reads the switches -OUT and -Y (any letter case) and --date; --help and
// --version end the reading where they stand. Other arguments are ignored.
CommandLineResult ReadCommandLine(Run& run, const std::vector<std::string>& arguments);

void ShowTitle(Run& run);

// A fatal error: the later stages do not run and the exit code is 1.
void FatalError(Run& run);

// Shows the closing text, writes the run log's end entry and returns the
// exit code; the one way every run ends.
int FinishRun(Run& run);

// The whole run sequence; returns the exit code.
int RunProgram(Run& run, const std::vector<std::string>& arguments);

}  // namespace zelto

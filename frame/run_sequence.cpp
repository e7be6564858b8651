/*
 * Takes one run from its argument list to its exit code, with the Run record handed from step to
 * step. Once FatalError has set finished, RunProgram starts no further stage but still goes
 * through FinishRun, so the closing text and the end entry of the run log also follow a fatal
 * error.
 */
#include <new>

#include "analysis/driver.h"
#include "delivery/posting.h"
#include "frame/run.h"
#include "frame/runlog.h"
#include "frame/text.h"
#include "report/report.h"

namespace zelto {

void ReadCommandLine(Run& run, const std::vector<std::string>& arguments) {
  if (!arguments.empty()) {
    // The names come from the program path's stem up to its first "." when
    // the path names a ".EXE" (in any case); the path keeps its own case.
    const std::string& path = arguments[0];
    std::string upper = path;
    UpperCase(upper);
    if (PosOf(upper, ".EXE") > 0) {
      // PosOf counts from 1, so the stem keeps its dot: for "ZELTO.EXE" it gives 6 and Left
      // returns "ZELTO.", to which "out" is added.
      const std::string stem = Left(path, PosOf(path, "."));
      run.reportFileName = stem + "out";
      run.previousReportFileName = stem + "old";
      run.configFileName = stem + "cfg";
    }
  }
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    UpperCase(argument);
    if (argument == "-OUT") run.reportOnly = true;
    if (argument == "-Y") run.yesterday = true;
  }
}

void ShowTitle(Run& run) {
  Console& console = run.console;
  ClearScreen(console);
  SetColor(console, 15, 1);
  const std::string title = " " + std::string(kVersion);
  // The 15 characters of the title get 65 blanks, which fills the 80-column row.
  Print(console, title + Blanks(80 - static_cast<int>(title.size())));
  SetColor(console, 12, 0);
  MoveCursor(console, 2, 1);
  Print(console, RepeatChar(80, '\xC4'));
  MoveCursor(console, 3, 1);
}

void FatalError(Run& run) {
  run.finished = true;
  run.exitCode = 1;
}

int FinishRun(Run& run) {
  SetColor(run.console, 10, 0);
  Print(run.console, "\n\n                            Thank's for using zelto/2\n\n");
  SetColor(run.console, 7, 0);
  std::fflush(run.console.out);
  WriteRunLog(run, "", RunLogEnd);
  return run.exitCode;
}

int RunProgram(Run& run, const std::vector<std::string>& arguments) {
  SetColor(run.console, 7, 0);
  ReadCommandLine(run, arguments);
  ShowTitle(run);
  try {
    ReadConfiguration(run);
    if (!run.finished) AnalyseMailerLogs(run);
    if (!run.finished) WriteReport(run);
    if (!run.finished) PostReport(run);
  } catch (const std::bad_alloc&) {
    Print(run.console, "\n\nSpeicherfehler !");
    WriteRunLog(run, "Speicherfehler", RunLogError);
    // Replaces an exit code that an earlier stage has set, so a run that is out of memory ends
    // with 1.
    FatalError(run);
  }
  return FinishRun(run);
}

}  // namespace zelto

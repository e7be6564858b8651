// The whole run: the command line, then the stages in their order (or the
// check of --check), and the one way every run ends.
#pragma once

#include <string>
#include <vector>

#include "run/run.h"

namespace zelto {

// The title screen at the start of a run.
void ShowTitle(Run& run);

// Shows the closing text, writes the run log's end entry and returns the
// exit code that the stages' outcomes make; the one way every run ends.
int FinishRun(Run& run);

// The whole run sequence; returns the exit code.
int RunProgram(Run& run, const std::vector<std::string>& arguments);

}  // namespace zelto

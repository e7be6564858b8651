// --check: what a run would do with this configuration and these logs,
// found without writing or posting anything.
#pragma once

#include "run/run.h"

namespace zelto {

// Reads the configuration and the logs as a run would, writes and posts
// nothing (no run-log entry either), and prints every setting as understood,
// each log with what it holds of the analysed day, and each place a run would
// write to. True when a run would work.
bool CheckRun(Run& run);

}  // namespace zelto

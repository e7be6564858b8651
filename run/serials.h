// The files of the run's own beside the report, and the node's MSGID serials
// kept in one of them.
#pragma once

#include <string>

#include "delivery/mail_file.h"
#include "run/run.h"

namespace zelto {

// The directory of the report ("" for the current one).
std::string ReportDirectory(const Run& run);

// The name of a file of the run's own beside the report ("./" prefix for the
// current directory).
std::string BesideReport(const Run& run, const std::string& name);

// The node's MSGID serials: the last one kept beside the report (a damaged or
// unreadable state is a warning, and serials follow the clock), each new one
// written there and synced before it goes out. With the history store held
// open, the last one is the higher of the store's and the file's, and each
// new one is committed to the store first (the file follows as far as it
// can); a store that fails leaves the serials to the file, with a warning.
// Called under the run's lock.
SerialSource NodeSerials(Run& run);

}  // namespace zelto

// Posting the report into the node's mail: an echomail packet per ECHOAREA
// entry and a stored netmail message per ANNAME entry.
#pragma once

namespace zelto {

struct Run;

// Posts the report file unless the run is report-only or there is none.
void PostReport(Run& run);

}  // namespace zelto

// The report file: title box, node table, optional line tables, summary.
#pragma once

namespace zelto {

struct Run;

// Sorts and formats the statistics, rotates the previous report aside and
// writes the new report file when at least one session was found.
void WriteReport(Run& run);

}  // namespace zelto

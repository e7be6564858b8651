// The report as message text: copied line by line with FidoNet line ends (a
// lone CR), leaving out the report sections that an entry's options name.
#pragma once

#include <string>
#include <string_view>

#include "report/layout.h"

namespace zelto {

// The state of one copy: whether lines are copied, and the report section
// last seen.
struct BodyFilter {
  bool copying = true;
  ReportSection section = ReportSection::kNone;
  bool belowBinkdBox = false;  // between the binkd box's foot and the next empty line
};

// Feeds one report line (trailing white space already removed) through the
// filter; true when the line goes into the message. The digits 1-7 anywhere in
// sectionOptions drop the node, line, in/out, summary, binkd and link
// sections and a period report's comparison (6), each from its heading line
// up to and including its closing line; the binkd section's reason lines
// below its box go with it, up to the first empty line.
bool FilterReportLine(BodyFilter& filter, std::string_view line, std::string_view sectionOptions);

// The report text as message body: read in pieces of at most 1023 bytes up to
// and including a line end, each a line of its own ending at its first NUL,
// each kept line trimmed on the right and ended by one CR.
std::string ReportBody(std::string_view report, std::string_view sectionOptions);

}  // namespace zelto

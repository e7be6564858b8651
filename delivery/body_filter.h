// The report as message text: copied line by line with FidoNet line ends (a
// lone CR), leaving out the report sections that an entry's options name.
#pragma once

#include <cstdio>
#include <string_view>

namespace zelto {

// The statistics section of the report that the copy is in.
enum class ReportSection { kNone, kNode, kLine, kInOut, kSummary, kBinkd };

// The state of one copy: whether lines are copied, and the section last seen.
struct BodyFilter {
  bool copying = true;
  ReportSection section = ReportSection::kNone;
};

// Feeds one report line (trailing white space already removed) through the
// filter; true when the line goes into the message. The digits 1-5 anywhere in
// sectionOptions drop the node, line, in/out, summary and binkd sections,
// each from its heading line up to and including its closing line.
bool FilterReportLine(BodyFilter& filter, std::string_view line, std::string_view sectionOptions);

// Copies the report (read to its end in pieces of at most 1023 characters,
// each a line of its own, ending at its first NUL) into the message, each kept
// line trimmed on the right and ended by one CR. False when the report could
// not be read to its end or a write to the message failed.
bool CopyReportBody(std::FILE* report, std::FILE* message, std::string_view sectionOptions);

}  // namespace zelto

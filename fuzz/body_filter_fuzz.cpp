// Report body filter: whatever the report file holds, the message text gets
// no NUL and no LF, every kept line ends with one CR and has no trailing
// white space, and the kept lines are the report's own lines in their order;
// without section digits nothing is left out. With "1" the node table's rows
// stay out, however its node names read: a row between the whole heading line
// and the next whole fixed line of the report reaches the message only as
// often as the same text stands outside that stretch. The input's first line is the
// entry's options text, the rest the report.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "delivery/body_filter.h"
#include "frame/files.h"
#include "frame/text.h"
#include "fuzz/fuzz_support.h"
#include "report/layout.h"

namespace {

// The fixed lines that bound the sections of a report: the headings and
// their closing lines (the foot of a table, of the summary, binkd and
// comparison boxes, and the end of a day's or a period's legend).
bool IsFixedLine(std::string_view line) {
  for (const zelto::SectionLines& section : zelto::kSectionLines) {
    if (line == section.heading || section.Closes(line)) return true;
  }
  return false;
}

// The message text cut into CR-ended lines.
std::multiset<std::string> CrLines(std::string_view text) {
  std::multiset<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t cr = text.find('\r', from);
    const std::size_t end = cr == std::string_view::npos ? text.size() : cr + 1;
    lines.insert(std::string(text.substr(from, end - from)));
    from = end;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto;
  using fuzz::Expect;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos || newline + 1 >= input.size()) return 0;
  const std::string options(input.substr(0, std::min<std::size_t>(newline, 16)));
  std::string report(input.substr(newline + 1));

  // The lines the report reads as: pieces of a 1024-byte line buffer.
  std::vector<std::string> pieces;
  {
    FilePtr file(fmemopen(report.data(), report.size(), "rb"));
    Expect(file != nullptr, "fmemopen");
    std::string piece;
    while (ReadLinePiece(file.get(), piece)) {
      TrimRight(piece);
      pieces.push_back(piece + '\r');
    }
  }

  const std::string text = ReportBody(report, options);

  Expect(text.find('\0') == std::string::npos, "NUL in the message text");
  Expect(text.find('\n') == std::string::npos, "LF in the message text");
  Expect(text.empty() || text.back() == '\r', "message text not ended by CR");
  if (options.find_first_of("1234") == std::string::npos) {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    Expect(text == all, "a line was lost or changed without a section option");
    return 0;
  }
  // The output is made of whole report lines, in order: some choice of kept
  // pieces spells it (a line may hold a CR of its own, so the text positions
  // that a choice can reach are followed as a set).
  std::set<std::size_t> reached = {0};
  for (const std::string& piece : pieces) {
    std::set<std::size_t> next = reached;
    for (std::size_t at : reached) {
      if (text.compare(at, piece.size(), piece) == 0) next.insert(at + piece.size());
    }
    reached.swap(next);
  }
  Expect(reached.count(text.size()) == 1, "message text is not a selection of report lines");

  if (options.find('1') == std::string::npos) return 0;
  std::string rows, elsewhere;
  bool inNodeRows = false;
  for (const std::string& piece : pieces) {
    const std::string_view line(piece.data(), piece.size() - 1);
    if (IsFixedLine(line)) {
      inNodeRows = line == LinesOf(ReportSection::kNode).heading;
      elsewhere += piece;
      continue;
    }
    (inNodeRows ? rows : elsewhere) += piece;
  }
  const std::multiset<std::string> kept = CrLines(text);
  const std::multiset<std::string> outside = CrLines(elsewhere);
  for (const std::string& row : CrLines(rows)) {
    Expect(kept.count(row) <= outside.count(row), "section leak: a node table row in the message");
  }
  return 0;
}

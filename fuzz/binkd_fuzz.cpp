// binkd dialect reader: any sequence of log lines (parallel sessions tied by
// pid) leaves consistent statistics, the same as the lines upper-cased give, and only open sessions
// stay in the table. First byte: the number of mailer lines (1-3) whose logs the lines take turns
// to come from. No session is booked that the mailer's own opening and done lines do not show,
// and a line without binkd's own mark ("+", "?" for a failure, the blank of its process lines),
// such as a remote's M_NUL text under "-", changes nothing: the lines read as if it were empty.
#include "analysis/binkd.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/mail_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto;
  if (size == 0) return 0;
  const int entries = 1 + data[0] % 3;
  const auto analyse = [&](const std::vector<std::string>& lines, BinkdSessions& sessions) {
    Statistics statistics;
    for (int i = 0; i < entries; ++i)
      NewLineRows(statistics, i,
                  i == 0 ? std::nullopt : std::optional<std::string>("LINE " + std::to_string(i)));
    int lineNumber = 0;
    for (const std::string& line : lines)
      HandleBinkdLine(line, lineNumber++ % entries, statistics, sessions);
    return statistics;
  };
  const std::vector<std::string> lines =
      fuzz::PreparedLines(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::vector<std::string> upper = fuzz::UpperCasedLines(lines);
  std::size_t openingLines = 0;
  for (const std::string& line : upper) {
    // Only the mailer's own opening message opens a session, never the same
    // words in a remote's text.
    const std::string_view text = fuzz::BinkdMessage(line);
    if (!line.starts_with('+')) continue;
    if (text.starts_with("INCOMING SESSION WITH ") || text.starts_with("OUTGOING SESSION WITH "))
      ++openingLines;
  }
  BinkdSessions sessions, upperSessions;
  sessions.countNodes = upperSessions.countNodes = true;
  const Statistics statistics = analyse(lines, sessions);
  fuzz::ExpectSameStatistics(statistics, analyse(upper, upperSessions),
                             "the lines read otherwise than upper-cased");
  fuzz::ExpectNoProblem(check::CheckStatistics(statistics, true));
  std::vector<std::string> ownLines = lines;
  for (std::string& line : ownLines) {
    if (!fuzz::BinkdOwnMark(line)) line.clear();
  }
  BinkdSessions ownSessions;
  ownSessions.countNodes = true;
  const Statistics own = analyse(ownLines, ownSessions);
  fuzz::ExpectSameStatistics(statistics, own, "a line without binkd's own mark counted");
  fuzz::Expect(statistics.binkdNodes == own.binkdNodes,
               "a line without binkd's own mark changed the per-node counts");
  // Every booked session left the table of open ones, and no line opens more
  // than one.
  fuzz::Expect(static_cast<std::int64_t>(sessions.open.size()) + statistics.totals.sessions <=
                   static_cast<std::int64_t>(openingLines),
               "more sessions open and booked than opening lines");
  fuzz::ExpectNoProblem(fuzz::ForgedSession(statistics, upper, kBinkd));
  return 0;
}

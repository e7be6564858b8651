// Xenia dialect reader: any sequence of log lines leaves consistent
// statistics, the same as the lines upper-cased give, and no session that
// the mailer's own address lines do not show (the remote's name, city or
// sysop forge none). First byte: the number of mailer lines (1-3) whose logs the
// lines take turns to come from.
#include "analysis/dialects.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/mail_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto;
  if (size == 0) return 0;
  const int entries = 1 + data[0] % 3;
  const auto analyse = [&](const std::vector<std::string>& lines) {
    Statistics statistics;
    for (int i = 0; i < entries; ++i)
      NewLineRows(statistics, i,
                  i == 0 ? std::nullopt : std::optional<std::string>("LINE " + std::to_string(i)));
    int lineNumber = 0;
    for (const std::string& line : lines) HandleXeniaLine(line, lineNumber++ % entries, statistics);
    return statistics;
  };
  const std::vector<std::string> lines =
      fuzz::PreparedLines(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::vector<std::string> upper = fuzz::UpperCasedLines(lines);
  const Statistics statistics = analyse(lines);
  fuzz::ExpectSameStatistics(statistics, analyse(upper),
                             "the lines read otherwise than upper-cased");
  // A session is counted at its address line and booked at its end line, so
  // the count may run ahead of the bookings.
  fuzz::ExpectNoProblem(check::CheckStatistics(statistics, false));
  fuzz::ExpectNoProblem(fuzz::ForgedSession(statistics, upper, kXenia));
  return 0;
}

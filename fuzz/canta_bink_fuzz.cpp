// CANTA and BINK dialect reader: any sequence of log lines leaves consistent
// statistics, the same as the lines upper-cased give, and no session that
// the mailer's own cost lines do not show (keywords inside a remote's system
// name forge none, and the remote's identification line, its name with its address in
// parentheses, reads as if it were empty, whatever the name says). First byte: bit 0 picks BINK
// over CANTA, the rest the number of mailer lines (1-3) whose logs the lines take turns to come
// from.
#include "analysis/canta_bink.h"
#include "analysis/dialects.h"
#include "frame/configuration.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/mail_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto;
  if (size == 0) return 0;
  const Dialect dialect = (data[0] & 1) ? kBink : kCanta;
  const int entries = 1 + (data[0] >> 1) % 3;
  const auto analyse = [&](const std::vector<std::string>& lines) {
    Statistics statistics;
    for (int i = 0; i < entries; ++i)
      NewLineRows(statistics, i,
                  i == 0 ? std::nullopt : std::optional<std::string>("LINE " + std::to_string(i)));
    int lineNumber = 0;
    for (const std::string& line : lines)
      HandleCantaBinkLine(line, lineNumber++ % entries, dialect, statistics);
    return statistics;
  };
  const std::vector<std::string> lines =
      fuzz::PreparedLines(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  const std::vector<std::string> upper = fuzz::UpperCasedLines(lines);
  const Statistics statistics = analyse(lines);
  fuzz::ExpectNoProblem(check::CheckStatistics(statistics, true));
  fuzz::ExpectSameStatistics(statistics, analyse(upper),
                             "the lines read otherwise than upper-cased");
  fuzz::ExpectNoProblem(fuzz::ForgedSession(statistics, upper, dialect));
  std::vector<std::string> withoutNames = lines;
  for (std::string& line : withoutNames) {
    if (fuzz::IsRemoteIdentification(line)) line.clear();
  }
  fuzz::ExpectSameStatistics(statistics, analyse(withoutNames),
                             "a remote's identification line counted");
  return 0;
}

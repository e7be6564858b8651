#include "analysis/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "analysis/canta_bink.h"
#include "analysis/statistics.h"
#include "frame/files.h"
#include "statistics_rows.h"
#include "test_support.h"

namespace zelto {
namespace {

using test::Rows;

TEST(LineReader, PreparePieceCutsAtNulTrimsAndFiltersInTheLogsCase) {
  struct Case {
    std::string piece;
    bool kept;
    const char* line;
  };
  const Case cases[] = {
      {"+ 15 Dec 09:00 BINK begin, x  \r\n", true, "+ 15 Dec 09:00 BINK begin, x"},
      {"+ 15 DEC 09:00 BINK begin\n", false, ""},      // the month as the log writes it
      {"+ 5 Dec 09:00 BINK begin\n", false, ""},       // day without its leading zero
      {"x 15 Dec \n", false, ""},                      // the trailing blank is trimmed away
      {std::string("x\0 15 Dec y\n", 12), false, ""},  // behind a NUL
      {std::string("x 15 Dec y\0z\n", 13), true, "x 15 Dec y"},
      {"file 15 Dec .txt gr\x81\xE1"
       "e\xFF\n",
       true,
       "file 15 Dec .txt gr\x81\xE1"
       "e\xFF"},
  };
  for (const Case& c : cases) {
    std::string_view line;
    EXPECT_EQ(PreparePiece(c.piece, " 15 Dec ", line), c.kept) << c.piece;
    if (c.kept) {
      EXPECT_EQ(line, c.line) << c.piece;
    }
  }
}

using Reader = void (*)(std::FILE*, std::string_view, const LineHandler&, std::size_t);

void ByLine(std::FILE* f, std::string_view filter, const LineHandler& handle, std::size_t) {
  ReadLogPiecesByLine(f, filter, handle);
}

void Blocks(std::FILE* f, std::string_view filter, const LineHandler& handle,
            std::size_t blockSize) {
  ReadLogPieces(f, filter, handle, blockSize);
}

// The file offsets of the pieces handed on.
std::vector<std::uint64_t> Offsets(const std::string& path, Reader reader, std::size_t blockSize) {
  std::vector<std::uint64_t> offsets;
  FilePtr file = OpenFile(path, "r");
  reader(
      file.get(), " 15 Dec ",
      [&](std::string_view, std::uint64_t offset) { offsets.push_back(offset); }, blockSize);
  return offsets;
}

std::vector<std::string> Collect(const std::string& path, Reader reader, std::size_t blockSize) {
  std::vector<std::string> lines;
  FilePtr file = OpenFile(path, "r");
  reader(
      file.get(), " 15 Dec ",
      [&](std::string_view line, std::uint64_t) { lines.emplace_back(line); }, blockSize);
  return lines;
}

// Only the first 1023 bytes of a line are read; the rest of a longer line,
// which in a mailer log can only be a remote system's text, is dropped.
TEST(LineReader, OnlyTheFirstPieceOf1023BytesOfALineIsRead) {
  test::TempDir dir;
  const std::string a(1014, 'a'), big(std::size_t{1} << 20, 'm');
  const std::string line3000 = "e 15 Dec " + std::string(2037, 'e') + std::string(53, 'f') +
                               " 15 Dec g" + std::string(900, 'h');
  std::string log;
  log += std::string(1015, 'a') + " 15 Dec \n";      // ends at 1023 with a blank: trimmed away
  log += a + " 15 Dec x\n";                          // ends exactly at 1023
  log += std::string(1020, 'b') + " 15 Dec tail\n";  // straddles 1023/1024
  log += std::string(1023, 'c') + " 15 Dec y\r\n";   // begins the second piece: dropped
  log += std::string(1024, 'c') + " 15 Dec w\n";     // one byte into the second piece
  log += std::string("z\0 15 Dec w\n", 12);          // behind a NUL
  log += std::string("q 15 Dec w\0 rest 15 Dec\n", 24);
  log += line3000 + "\n";                              // pieces 1 and 3 of three: only 1
  log += big + " 15 Dec m  \n";                        // megabyte line, last piece
  log += "k 15 Dec after\n";                           // the line behind it is whole again
  log += "r 15 Dec " + std::string(1100, 'r') + "\n";  // a long one among lines of the day
  log += "s 15 Dec " + std::string(1000, 's') + std::string(30, ' ') + "s\n";  // cut: blanks kept
  log += "k 15 Dec again\n\n 15 Dec unmarked\n";  // an empty line, a line without mark
  log += "n 14 Dec 15 Dec \n";
  log += "h 15 Dec end";  // no line end at the end of file
  test::WriteFile(dir.File("pieces.log"), log);

  const std::vector<std::string> want = {
      a + " 15 Dec x",
      "q 15 Dec w",
      line3000.substr(0, 1023),
      "k 15 Dec after",
      "r 15 Dec " + std::string(1014, 'r'),
      "s 15 Dec " + std::string(1000, 's') + std::string(14, ' '),
      "k 15 Dec again",
      " 15 Dec unmarked",
      "h 15 Dec end",
  };
  EXPECT_EQ(Collect(dir.File("pieces.log"), ByLine, 0), want);
  for (std::size_t block : {std::size_t{1000}, std::size_t{2047}, std::size_t{4096},
                            std::size_t{65536}, std::size_t{1} << 20}) {
    EXPECT_EQ(Collect(dir.File("pieces.log"), Blocks, block), want) << block;
  }
}

// A log that grows or shrinks while it is read is read up to the end of file
// that the reader meets; nothing breaks.
TEST(LineReader, LogChangingWhileReadIsReadToTheEndSeen) {
  test::TempDir dir;
  const std::string path = dir.File("live.log");
  std::string log;
  for (int i = 0; i < 300; ++i) log += "+ 15 Dec 10:00:00 line " + std::to_string(i) + "\n";
  for (const bool grow : {true, false}) {
    test::WriteFile(path, log);
    FilePtr file = OpenFile(path, "r");
    std::vector<std::string> lines;
    ReadLogPieces(
        file.get(), " 15 Dec ",
        [&](std::string_view line, std::uint64_t) {
          if (lines.empty()) {
            FilePtr writer = OpenFile(path, grow ? "a" : "w");  // "w" truncates
            if (grow) std::fputs("+ 15 Dec 11:00:00 appended\n", writer.get());
          }
          lines.emplace_back(line);
        },
        1000);
    ASSERT_FALSE(lines.empty()) << grow;
    EXPECT_EQ(lines.front(), "+ 15 Dec 10:00:00 line 0");
    if (grow) {
      EXPECT_EQ(lines.size(), 301u);
      EXPECT_EQ(lines.back(), "+ 15 Dec 11:00:00 appended");
    } else {
      EXPECT_LT(lines.size(), 300u);
    }
  }
}

// Generated logs of many sessions with the hazards of real files mixed in:
// both readers must hand on the same lines and so give the same statistics.
TEST(LineReader, BlockReaderEqualsLineByLineReading) {
  std::mt19937 random(20261215);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random()) % n; };
  const char* texts[] = {
      "BINK 'CONNECT 33600/ARQ'",
      "BINK Dialing 0301234567",
      "BINK begin, BT/2",
      "BINK Received: 2/34K Sent: 1/1200 Total: 3/35K CPS: 372",
      "BINK Spawning BBS.",
      "BINK Seconds: 95  Tariff: 1  Fee: 48  RFee: 0  System: 2:2474/400@fidonet",
      "BINK Seconds: 20  Tariff: 1  Fee: 48  RFee: 0  System: 1:1/1",
      "BINK Seconds: 3  System: BBS Tariff: Fee:",
  };
  test::TempDir dir;
  std::string log;
  for (int i = 0; i < 30000; ++i) {
    const bool today = pick(6) == 0;
    std::string line = std::string(1, "+:* "[pick(4)]) + (today ? " 15 Dec " : " 14 Dec ") +
                       std::to_string(10 + pick(14)) + ":" + std::to_string(10 + pick(50)) +
                       ":00.00 " + texts[pick(8)];
    switch (pick(12)) {
      case 0:
        line = std::string(1023 - 8 - pick(3), 'p') + " 15 Dec " + line;
        break;
      case 1:
        line += std::string(900 + pick(2300), ' ') + "x 15 Dec y";
        break;
      case 2:
        line.insert(pick(line.size()), 1, '\0');
        break;
      case 3:
        line += std::string(pick(3), ' ') + "\r";
        break;
      case 4:
        line = " 15 Dec" + std::string(pick(4), ' ');
        break;
      case 5:
        line.insert(0, std::string(pick(3000), 'x'));
        break;
      default:
        break;
    }
    log += line + "\n";
  }
  log += std::string(3 << 20, 'L') + " 15 Dec BINK 'CONNECT 9600'";  // a long last line
  test::WriteFile(dir.File("generated.log"), log);

  const auto statistics = [&](Reader reader, std::size_t block) {
    Statistics s;
    NewLineRows(s, 0, std::nullopt);
    FilePtr file = OpenFile(dir.File("generated.log"), "r");
    reader(
        file.get(), " 15 Dec ",
        [&](std::string_view line, std::uint64_t) { HandleCantaBinkLine(line, 0, kBink, s); },
        block);
    return s;
  };
  const std::vector<std::string> lines = Collect(dir.File("generated.log"), ByLine, 0);
  const std::vector<std::uint64_t> offsets = Offsets(dir.File("generated.log"), ByLine, 0);
  const Statistics reference = statistics(ByLine, 0);
  ASSERT_GT(reference.totals.sessions, 50);
  for (std::size_t block : {std::size_t{1000}, std::size_t{5000}, std::size_t{1} << 20}) {
    EXPECT_EQ(Collect(dir.File("generated.log"), Blocks, block), lines) << block;
    EXPECT_EQ(Offsets(dir.File("generated.log"), Blocks, block), offsets) << block;
    const Statistics fast = statistics(Blocks, block);
    EXPECT_EQ(Rows(fast.nodeTable), Rows(reference.nodeTable)) << block;
    EXPECT_EQ(Rows(fast.lineTable), Rows(reference.lineTable)) << block;
    EXPECT_EQ(Rows(fast.directionTable), Rows(reference.directionTable)) << block;
    EXPECT_EQ(fast.totals.sessions, reference.totals.sessions) << block;
    EXPECT_EQ(fast.totals.onlineSeconds, reference.totals.onlineSeconds) << block;
    EXPECT_EQ(fast.totals.bytesReceived, reference.totals.bytesReceived) << block;
    EXPECT_EQ(fast.totals.bytesSent, reference.totals.bytesSent) << block;
  }
}

// While a session is open behind the day's lines, the block reader hands on
// every line, as the plain reading does, over block edges, long lines and
// NUL bytes: a day line with "open" switches following on, any line with
// "shut" off.
TEST(LineReader, BlockReaderFollowsAsLineByLineReading) {
  std::mt19937 random(20261216);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random()) % n; };
  std::string log;
  for (int i = 0; i < 20000; ++i) {
    std::string line = std::string(pick(8) == 0 ? " 15 Dec " : " 16 Dec ") + "10:00:00 " +
                       (pick(5) == 0   ? "open"
                        : pick(4) == 0 ? "shut"
                                       : "text");
    switch (pick(10)) {
      case 0:
        line += std::string(900 + pick(2300), 'x') + " 15 Dec shut";
        break;
      case 1:
        line.insert(pick(line.size()), 1, '\0');
        break;
      case 2:
        line = "";
        break;
      case 3:
        line = std::string(1010 + pick(20), 'p') + " 15 Dec open";
        break;
      default:
        break;
    }
    log += line + "\n";
  }
  test::TempDir dir;
  test::WriteFile(dir.File("follow.log"), log);
  const auto read = [&](std::size_t blockSize) {
    std::vector<std::string> seen;
    bool following = false;
    FilePtr file = OpenFile(dir.File("follow.log"), "r");
    ReadLogPiecesFollowing(
        file.get(), " 15 Dec ",
        [&](std::string_view line, std::uint64_t offset, bool dayLine) {
          seen.push_back(std::to_string(offset) + (dayLine ? " day " : " next ") +
                         std::string(line));
          if (dayLine && line.find("open") != std::string_view::npos) following = true;
          if (line.find("shut") != std::string_view::npos) following = false;
        },
        [&] { return following; }, blockSize);
    return seen;
  };
  const std::vector<std::string> reference = read(0);
  ASSERT_GT(std::count_if(reference.begin(), reference.end(),
                          [](const std::string& s) { return s.find(" next ") != s.npos; }),
            1000);
  for (const std::size_t block : {std::size_t{1000}, std::size_t{4096}, std::size_t{1} << 20}) {
    const std::vector<std::string> got = read(block);
    EXPECT_EQ(got.size(), reference.size());
    for (std::size_t i = 0; i < got.size() && i < reference.size(); ++i) {
      if (got[i] != reference[i]) {
        ADD_FAILURE() << block << " at " << i << ": " << got[i].substr(0, 80) << " / "
                      << reference[i].substr(0, 80) << " prev " << got[i - 1].substr(0, 60);
        break;
      }
    }
  }
}

// Text that a remote system supplies (its system name, sysop, location, free
// text) lands in lines the mailer writes about it. However that text is made,
// spread over a line longer than 1023 bytes or holding the keywords of other
// messages, it books no session: each log below holds one real session of
// 1:1/1 and remote text that would book 6:6/6 as well.

// Reading every line for the analysis of every day: each line is handed on
// with the days whose text stands in it, as a plain search of the line, place
// by place, finds them, wherever the line falls in the read blocks and in the
// 64-byte runs that the newlines and blanks are looked for in: time stamps of
// changing days, day texts in the message (at its end too, or cut off by the
// trailing blanks or a NUL byte), lines longer than a piece, empty lines.
TEST(LineReader, EveryLineIsHandedOnWithTheDaysItNames) {
  std::mt19937 random(20261218);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random()) % n; };
  const char* days[] = {" 14 Dec ", " 15 Dec ", " 01 Jan ", " 29 Feb "};
  std::string log;
  for (int i = 0; i < 20000; ++i) {
    // The days change every 5,000 lines, and now and then for a line.
    const std::size_t stamp = (static_cast<std::size_t>(i) / 5000 + (pick(100) == 0 ? 1 : 0)) % 4;
    std::string line = std::string(1, "+:* "[pick(4)]) + days[stamp] + "10:00:00 BINK" +
                       std::string(pick(70), 'm');
    switch (pick(10)) {
      case 0:
        line.insert(2 + pick(line.size() - 1), days[pick(4)]);
        break;
      case 1:
        line += std::string(pick(3), ' ') + days[pick(4)] + std::string(pick(3), ' ');
        break;
      case 2:
        line.insert(pick(line.size()), 1, '\0');
        line.insert(pick(line.size()), days[pick(4)]);
        break;
      case 3:
        line += std::string(950 + pick(150), 'x') + days[pick(4)] + "tail";
        break;
      case 4:
        line =
            std::string(pick(10), ' ') + (pick(2) ? days[pick(4)] : "") + std::string(pick(3), 'y');
        break;
      default:
        break;
    }
    log += line + "\n";
  }
  test::TempDir dir;
  test::WriteFile(dir.File("days.log"), log);

  // The plain search: the first piece of each line, cut at a NUL byte and
  // trimmed, its day texts looked for at every place.
  struct Seen {
    std::uint64_t offset;
    std::vector<int> ordinals;
    int stamped;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> expected;
  for (std::size_t start = 0; start < log.size();) {
    const std::size_t newline = log.find('\n', start);
    const std::string_view line = CutPiece(
        std::string_view(log).substr(start, std::min(newline - start, line_reader::kPieceBytes)));
    Seen seen{start, {}, -1};
    for (std::size_t at = 0; at + 8 <= line.size(); ++at) {
      const int ordinal = DayTextAt(line.data() + at);
      if (ordinal < 0) continue;
      if (at == 1) seen.stamped = ordinal;
      if (std::find(seen.ordinals.begin(), seen.ordinals.end(), ordinal) == seen.ordinals.end()) {
        seen.ordinals.push_back(ordinal);
      }
    }
    expected.push_back(seen);
    start = newline + 1;
  }
  std::vector<Seen> got;
  FilePtr file = OpenFile(dir.File("days.log"), "r");
  line_reader::ReadEveryLine(
      file.get(),
      [&](std::string_view, std::uint64_t offset, const DaysOfLine& lineDays) {
        got.push_back(
            {offset, {lineDays.ordinals, lineDays.ordinals + lineDays.count}, lineDays.stamped});
      },
      [](std::string_view, bool) {});
  ASSERT_EQ(got.size(), expected.size());
  std::size_t named = 0;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i], expected[i]) << "line at offset " << expected[i].offset;
    if (expected[i].ordinals.size() > 1) ++named;
  }
  EXPECT_GT(named, 1000u);
}

}  // namespace
}  // namespace zelto

// Log reading driver: the block-wise search for the day filter hands on
// exactly the lines that reading the log piece by piece with a 1024-byte
// line buffer gives, whatever the log, the filter and the block size. Only
// the head of each physical line (its first 1023 bytes) is handed on: the rest
// of an over-long line is a remote's text and must not pose as a line of its
// own, with session keywords at its start. Behind the day, while a session
// is open, every line is handed on, as the plain reading does. Input:
// two bytes of block size, the day filter up to the first LF, then the log.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "analysis/line_reader.h"
#include "frame/files.h"
#include "fuzz/fuzz_support.h"

namespace {

std::vector<std::string> Lines(std::string& log, std::string_view filter, std::size_t blockSize,
                               bool byLine) {
  std::vector<std::string> lines;
  zelto::FilePtr file(fmemopen(log.data(), log.size(), "rb"));
  zelto::fuzz::Expect(file != nullptr, "fmemopen");
  const zelto::LineHandler keep = [&](std::string_view line, std::uint64_t) {
    lines.emplace_back(line);
  };
  if (byLine)
    zelto::ReadLogPiecesByLine(file.get(), filter, keep);
  else
    zelto::ReadLogPieces(file.get(), filter, keep, blockSize);
  return lines;
}
// The same while following the lines behind the day: a line of the day
// that holds "{" switches following on, any line with "}" off; every line
// handed on, with whether it is one of the day.
std::vector<std::string> FollowedLines(std::string& log, std::string_view filter,
                                       std::size_t blockSize) {
  std::vector<std::string> lines;
  bool following = false;
  zelto::FilePtr file(fmemopen(log.data(), log.size(), "rb"));
  zelto::fuzz::Expect(file != nullptr, "fmemopen");
  zelto::ReadLogPiecesFollowing(
      file.get(), filter,
      [&](std::string_view line, std::uint64_t offset, bool dayLine) {
        lines.push_back(std::to_string(offset) + (dayLine ? "+" : "-") + std::string(line));
        if (dayLine && line.find('{') != std::string_view::npos) following = true;
        if (line.find('}') != std::string_view::npos) following = false;
      },
      [&] { return following; }, blockSize);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t blockSize = 1 + (data[0] | static_cast<std::size_t>(data[1]) << 8) % 4096;
  const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos || newline > 40) return 0;
  const std::string filter(input.substr(0, newline));
  std::string log(input.substr(newline + 1));
  if (log.empty()) return 0;  // fmemopen wants at least one byte
  const std::vector<std::string> byLine = Lines(log, filter, blockSize, true);
  const std::vector<std::string> followedByLine = FollowedLines(log, filter, 0);
  zelto::fuzz::Expect(Lines(log, filter, blockSize, false) == byLine,
                      "block-wise reading differs from reading piece by piece");
  zelto::fuzz::Expect(FollowedLines(log, filter, blockSize) == followedByLine,
                      "block-wise reading behind the day differs from reading piece by piece");
  zelto::fuzz::Expect(
      byLine == zelto::fuzz::LineHeads(log, filter),
      "a line handed on is no head of a log line (a piece of a long line forges lines)");
  return 0;
}

#include "fuzz/mail_check.h"

#include <cstdint>
#include <vector>

#include "frame/text.h"
#include "frame/version.h"
#include "run/run.h"

namespace zelto::check {

namespace {

constexpr char kTableCross = '\xC5';  // "┼" of a table head
constexpr char kBottomLeft = '\xC0';  // "└" of a table foot
constexpr char kHalfBlockMark = '\xDE';
constexpr char kFullBlockMark = '\xDB';

std::vector<std::string_view> Split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  while (true) {
    const std::size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(from));
      return parts;
    }
    parts.push_back(text.substr(from, at - from));
    from = at + separator.size();
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a right-aligned number field of at least `width` characters from
// text at `at`: blanks, digits and, for a volume, ".d" and a unit. Returns
// false when the field is malformed or has blanks it does not need.
bool ReadField(std::string_view text, std::size_t& at, std::size_t width, bool volume) {
  const std::size_t start = at;
  while (at < text.size() && text[at] == ' ') ++at;
  const std::size_t digits = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  if (at == digits) return false;
  if (volume) {
    if (at < text.size() && text[at] == '.') {
      if (at + 2 >= text.size() || !IsDigit(text[at + 1]) || text[at + 2] != 'M') return false;
      at += 3;
    } else {
      if (at >= text.size() || (text[at] != 'b' && text[at] != 'k')) return false;
      // "b" and "k" volumes stay below 1,000 of their unit.
      if (at - digits > 3) return false;
      ++at;
    }
  }
  const std::size_t length = at - start;
  if (digits > start && length != width) return false;  // blanks only to fill the width
  return length >= width;
}

// A printed statistics row with a name of `width` characters: name, 48 grid
// cells and the closing bar, then the session count and the two volumes.
std::string CheckRowWithName(std::string_view row, std::size_t width) {
  if (row.size() < width + 64) return "table row of " + std::to_string(row.size()) + " characters";
  for (std::size_t cell = 0; cell < 48; ++cell) {
    const char c = row[width + cell];
    const bool barPlace = cell % 4 == 0;
    const bool plain = barPlace ? c == kBar : c == ' ';
    const bool marked = c == kHalfBlockMark || c == kFullBlockMark || c == 'i' || c == 'I' ||
                        c == 'o' || c == 'O' || c == 'x' || c == 'X';
    if (!plain && !marked)
      return "grid cell " + std::to_string(cell + 16) + " holds a stray character";
  }
  if (row[width + 48] != kBar) return "table row without its closing bar";
  // Unpadded fields run into each other ("1231000.0M"): the row is sound
  // when some split gives a session count and two volume fields.
  const std::size_t figures = width + 49;
  for (std::size_t split = figures + 3; split < row.size(); ++split) {
    const std::string_view count = row.substr(figures, split - figures);
    std::size_t at = 0;
    if (!ReadField(count, at, 3, false) || at != count.size()) continue;
    at = split;
    if (ReadField(row, at, 6, true) && ReadField(row, at, 6, true) && at == row.size()) return {};
  }
  return "table row with malformed figures: " + std::string(row.substr(figures));
}

// The name column is 15 characters wide; a node name of up to 23 widens its row.
std::string CheckRow(std::string_view row) {
  std::string problem = CheckRowWithName(row, kNodeNameLength);
  for (std::size_t width = kNodeNameLength + 1; width <= kNodeNameLimit && !problem.empty();
       ++width) {
    if (CheckRowWithName(row, width).empty()) problem.clear();
  }
  return problem;
}

std::string CheckTextBytes(std::string_view text, std::string_view what) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') continue;
    // A kludge line starts with ^A; nowhere else may one stand.
    if (c == 1 && (i == 0 || text[i - 1] == '\r')) continue;
    if (c < 32)
      return std::string(what) + " holds byte " + std::to_string(c) + " at " + std::to_string(i);
  }
  return {};
}

// A NUL-terminated text inside a field of `width` bytes from `at`; false
// when its NUL is missing.
bool FieldText(std::string_view bytes, std::size_t at, std::size_t width, std::string_view& text) {
  if (at >= bytes.size()) return false;
  const std::string_view field = bytes.substr(at, width);
  const std::size_t nul = field.find('\0');
  if (nul == std::string_view::npos) return false;
  text = field.substr(0, nul);
  return true;
}

unsigned Word(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])) |
         static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

// Where the message text of a packet starts: behind the NUL-terminated
// names and subject; npos when they overrun their fields.
std::size_t PacketTextStart(std::string_view bytes, std::string& problem) {
  constexpr std::size_t kHeaders = 58 + 34;
  if (bytes.size() < kHeaders + 3 + 3) {
    problem = "packet of " + std::to_string(bytes.size()) + " bytes";
    return std::string_view::npos;
  }
  std::size_t at = kHeaders;
  const std::size_t widths[3] = {36, 36, 72};
  for (std::size_t width : widths) {
    std::string_view text;
    if (!FieldText(bytes, at, width, text)) {
      problem = "packed message name or subject overruns its field";
      return std::string_view::npos;
    }
    at += text.size() + 1;
  }
  return at;
}

}  // namespace

std::string CheckReport(std::string_view bytes) {
  const std::vector<std::string_view> lines = Split(bytes, "\r\n");
  bool inTable = false;
  std::size_t rows = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::string where = "report line " + std::to_string(i + 1);
    for (char c : line) {
      if (static_cast<unsigned char>(c) < 32) return where + " holds a control byte";
    }
    if (line.size() > 15 && line.substr(0, 9) == "         " && line[15] == kTableCross) {
      if (inTable) return where + ": a table head inside a table";
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    if (line.size() > 15 && line.substr(0, 15) == std::string(15, ' ') && line[15] == kBottomLeft) {
      inTable = false;
      continue;
    }
    ++rows;
    const std::string problem = CheckRow(line);
    if (!problem.empty()) return where + ": " + problem;
  }
  if (inTable) return "a table without its foot";
  if (rows == 0) return "a report without a statistics row";
  if (lines.back() != "--- " + std::string(kVersion))
    return "the report does not end with its tearline";
  return {};
}

std::string PacketText(std::string_view bytes) {
  std::string problem;
  const std::size_t start = PacketTextStart(bytes, problem);
  if (start == std::string_view::npos) return {};
  const std::size_t end = bytes.find('\0', start);
  return std::string(
      bytes.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string CheckPacket(std::string_view bytes) {
  std::string problem;
  const std::size_t start = PacketTextStart(bytes, problem);
  if (start == std::string_view::npos) return problem;
  if (Word(bytes, 18) != 2) return "packet type is not 2";
  if (Word(bytes, 44) != 1 || Word(bytes, 40) != 0x0100)
    return "capability word of a type 2+ packet missing";
  if (Word(bytes, 58) != 2) return "packed message type is not 2";
  // The text's NUL and the zero word are the last three bytes; a NUL before
  // them would end the message (and the packet) early.
  const std::size_t end = bytes.find('\0', start);
  if (end != bytes.size() - 3 || Word(bytes, bytes.size() - 2) != 0) {
    return "message text holds a NUL byte or the packet does not end behind it";
  }
  const std::string_view text = bytes.substr(start, end - start);
  problem = CheckTextBytes(text, "echomail text");
  if (!problem.empty()) return problem;
  const std::vector<std::string_view> lines = Split(text, "\r");
  // The text ends with CR, so the last part is empty.
  if (lines.size() < 6 || !lines.back().empty())
    return "echomail text too short or not ended by CR";
  if (lines[0].substr(0, 5) != "AREA:") return "echomail text does not open with AREA:";
  if (lines[1].substr(0, 8) != "\x01MSGID: ") return "echomail lacks its MSGID";
  if (lines[2] !=
      "\x01"
      "CHRS: IBMPC 2")
    return "echomail lacks its CHRS line";
  const std::string_view origin = lines[lines.size() - 3];
  const std::string_view seenBy = lines[lines.size() - 2];
  if (origin.substr(0, 11) != " * Origin: ") return "echomail lacks its Origin line";
  if (seenBy.substr(0, 9) != "SEEN-BY: ") return "echomail does not end with SEEN-BY";
  for (std::size_t i = 3; i + 3 < lines.size(); ++i) {
    if (lines[i].find('\x01') != std::string_view::npos)
      return "a kludge line inside the report body";
    // A tosser would take it for a seen-by line.
    if (lines[i].starts_with("SEEN-BY:")) return "a SEEN-BY line inside the report body";
  }
  return {};
}

std::string CheckStoredMessage(std::string_view bytes) {
  constexpr std::size_t kHeader = 190;
  if (bytes.size() < kHeader + 1) return "message of " + std::to_string(bytes.size()) + " bytes";
  std::string_view text;
  if (!FieldText(bytes, 0, 36, text) || !FieldText(bytes, 36, 36, text) ||
      !FieldText(bytes, 72, 72, text)) {
    return "message name or subject overruns its field";
  }
  const std::string_view body = bytes.substr(kHeader);
  if (body.find('\0') != body.size() - 1)
    return "message text holds a NUL byte or lacks its final one";
  const std::string problem = CheckTextBytes(body.substr(0, body.size() - 1), "netmail text");
  if (!problem.empty()) return problem;
  if (body.substr(0, 6) != "\x01INTL ") return "netmail does not open with INTL";
  // The kludges lead; once the report body starts, no line is one.
  const std::vector<std::string_view> lines = Split(body.substr(0, body.size() - 1), "\r");
  bool inBody = false;
  for (std::string_view line : lines) {
    if (!line.empty() && line[0] == '\x01') {
      if (inBody) return "a kludge line inside the report body";
    } else {
      inBody = true;
    }
  }
  return {};
}

std::string CheckStatistics(const Statistics& statistics, bool sessionsExact) {
  struct Sums {
    std::int64_t sessions = 0, received = 0, sent = 0;
  };
  const auto sum = [](const StatTable& table, bool directions, Sums& sums) -> std::string {
    for (const StatRow& row : table.rows) {
      if (row.name.size() < kNodeNameLength || row.name.size() > kNodeNameLimit ||
          row.grid.size() != 49) {
        return "row of the wrong shape";
      }
      for (char c : row.name) {
        if (static_cast<unsigned char>(c) < 32) return "row name holds a control byte";
      }
      for (int position = 16; position <= 63; ++position) {
        const char c = row.grid[static_cast<std::size_t>(position - 16)];
        const bool plain = position % 4 == 0 ? c == kBar : c == ' ';
        const bool marked =
            directions ? (c == 'i' || c == 'I' || c == 'o' || c == 'O' || c == 'x' || c == 'X')
                       : (c == kHalfBlockMark || c == kFullBlockMark);
        if (!plain && !marked) return "stray grid mark";
      }
      if (row.grid.back() != kBar) return "row without its closing bar";
      if (row.sessions < 0 || row.received < 0 || row.sent < 0) return "negative row figure";
      sums.sessions = SaturatingAdd(sums.sessions, row.sessions);
      sums.received = SaturatingAdd(sums.received, row.received);
      sums.sent = SaturatingAdd(sums.sent, row.sent);
    }
    return {};
  };
  Sums nodes, lines, directions;
  std::string problem = sum(statistics.nodeTable, false, nodes);
  if (problem.empty()) problem = sum(statistics.lineTable, false, lines);
  if (problem.empty()) problem = sum(statistics.directionTable, true, directions);
  if (!problem.empty()) return problem;
  if (statistics.nodeTable.index.size() != statistics.nodeTable.rows.size())
    return "node index out of step";
  const RunTotals& totals = statistics.totals;
  if (totals.sessions < 0 || totals.bytesReceived < 0 || totals.bytesSent < 0 ||
      totals.onlineSeconds < 0) {
    return "negative run total";
  }
  const auto same = [](const Sums& a, const Sums& b) {
    return a.sessions == b.sessions && a.received == b.received && a.sent == b.sent;
  };
  if (!same(nodes, lines) || !same(nodes, directions)) return "node rows and line rows disagree";
  if (totals.bytesReceived != nodes.received || totals.bytesSent != nodes.sent) {
    return "run totals and rows disagree on the volumes";
  }
  if (sessionsExact ? totals.sessions != nodes.sessions : totals.sessions < nodes.sessions) {
    return "run totals and rows disagree on the sessions";
  }
  return {};
}

}  // namespace zelto::check

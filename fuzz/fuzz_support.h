// Shared pieces of the fuzz targets: stopping on a broken invariant, and
// cutting fuzz input into the prepared lines that the dialect readers get.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/driver.h"
#include "analysis/line_reader.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"
#include "frame/files.h"
#include "frame/text.h"

namespace zelto::fuzz {

// A broken invariant is a finding: say which and stop, so that libFuzzer
// keeps the input (and the seed runner fails).
[[noreturn]] inline void Fail(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
}

inline void Expect(bool condition, const char* what) {
  if (!condition) Fail(what);
}

inline void ExpectNoProblem(const std::string& problem) {
  if (!problem.empty()) Fail(problem);
}

// The input's lines (split at LF), each prepared as the log driver prepares
// the lines of the analysed day: ended at its first NUL and trimmed on the
// right, in the case of the input. Every line counts as one of the analysed
// day.
inline std::vector<std::string> PreparedLines(std::string_view input) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from <= input.size()) {
    std::size_t end = input.find('\n', from);
    if (end == std::string_view::npos) end = input.size();
    lines.emplace_back(CutPiece(input.substr(from, end - from)));
    from = end + 1;
  }
  return lines;
}

// The message text of a binkd line behind its "[pid] " at position 19; ""
// when the line has no such field.
inline std::string_view BinkdMessage(std::string_view line) {
  if (line.size() < 21 || line[18] != '[') return {};
  const std::size_t close = line.find("] ", 19);
  if (close == std::string_view::npos) return {};
  const std::string_view pid = line.substr(19, close - 19);
  if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) return {};
  return line.substr(close + 2);
}

// Whether binkd itself wrote this line's message: its own messages of a
// session carry the mark "+" (level 2) or "?" (level 1, failures), those of
// its processes (a child's "rc(PID)=", "BEGIN") the blank of levels 4 and
// up; "-" lines (level 3) are the remote's M_NUL texts, copied verbatim, and
// no other mark carries a message that counts.
inline bool BinkdOwnMark(std::string_view line) {
  return !line.empty() && (line[0] == '+' || line[0] == '?' || line[0] == ' ');
}

// Whether the mailer itself names a session's node in this prepared line:
// the cost line of CANTA and BINK ("Seconds: ... System: addr"), the
// "Address: addr" line of XENIA, the "+"-marked session lines of binkd.
// Its keyword stands first in the message text, behind the time stamp and
// the mailer's tag ("M DD Mon HH:MM:SS[.hh] TAG  text", or binkd's
// "M DD Mon HH:MM:SS [pid] text"); the same words anywhere else are a
// remote's name, location or free text. Written out here on its own, apart
// from the readers it checks.
// The message text of a line of the dial-up dialects: from position 9 on,
// behind the time, the blanks, the tag and the blanks; "" for a shorter line.
inline std::string_view DialUpMessage(std::string_view line) {
  std::size_t at = 9;
  if (line.size() <= at) return {};
  for (int field = 0; field < 4; ++field) {
    const bool blanks = field % 2 == 1;
    while (at < line.size() && (line[at] == ' ') == blanks) ++at;
  }
  return line.substr(at);
}

// Whether a CANTA or BINK line is the remote's identification line: its
// message text (the remote's EMSI system name) ends in the address the
// remote presented, in parentheses, "[zone:]net/node[.point][@domain]".
inline bool IsRemoteIdentification(std::string_view line) {
  static const std::regex address(R"(\((\d+:)?\d+/\d+(\.\d+)?(@[^ ]+)?\))");
  const std::string_view text = DialUpMessage(line);
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos) return false;
  return std::regex_match(text.begin() + static_cast<std::ptrdiff_t>(open), text.end(), address);
}

inline bool NamesSessionNode(std::string_view line, Dialect dialect) {
  if (dialect == kBinkd) {
    // binkd books a session at its done line, or as failed when its process
    // ends without one; its opening line and the addresses binkd names
    // ("call to", "addr:") are the lines behind each booked session.
    const std::string_view text = BinkdMessage(line);
    return line.starts_with('+') &&
           (text.starts_with("DONE (") || text.starts_with("ADDR: ") ||
            text.starts_with("CALL TO ") || text.starts_with("INCOMING SESSION WITH ") ||
            text.starts_with("OUTGOING SESSION WITH "));
  }
  if (dialect == kXenia) return DialUpMessage(line).starts_with("ADDRESS: ");
  return DialUpMessage(line).starts_with("SECONDS:") && !IsRemoteIdentification(line);
}

// "" unless a session was forged (lines upper-cased, as the readers see
// their keywords): more sessions booked than lines in which
// the mailer named a node, or a node row whose name stands in none of those
// lines (only in a remote's text, or in the rest of an over-long log line).
// Names: "?" stands for a replaced byte; "Unbekannt" and "User BBS" are the
// readers' own names for callers without an address, kOtherNodesName the row
// of the nodes beyond the bound.
inline std::string ForgedSession(const Statistics& statistics,
                                 const std::vector<std::string>& lines, Dialect dialect) {
  std::vector<const std::string*> naming;
  for (const std::string& line : lines) {
    if (NamesSessionNode(line, dialect)) naming.push_back(&line);
  }
  if (statistics.totals.sessions > static_cast<std::int64_t>(naming.size())) {
    return "forged session: more sessions booked than lines that name a node";
  }
  for (const StatRow& row : statistics.nodeTable.rows) {
    std::string_view name = row.name;
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty() || name == "Unbekannt" || name == "User BBS" || name == kOtherNodesName) {
      continue;
    }
    const auto standsIn = [name](std::string_view line) {
      for (std::size_t at = 0; at + name.size() <= line.size(); ++at) {
        std::size_t i = 0;
        while (i < name.size() && (name[i] == '?' || name[i] == line[at + i])) ++i;
        if (i == name.size()) return true;
      }
      return false;
    };
    bool named = false;
    for (const std::string* line : naming) named = named || standsIn(*line);
    if (!named)
      return "forged session: node row '" + std::string(name) + "' named by no session line";
  }
  return "";
}

// The prepared heads (first 1023 bytes) of the log's physical lines that
// pass the filter: what the mailer wrote itself, at the most.
inline std::vector<std::string> LineHeads(std::string_view log, std::string_view filter) {
  std::vector<std::string> heads;
  std::string_view line;
  for (std::size_t from = 0; from < log.size();) {
    std::size_t end = log.find('\n', from);
    end = end == std::string_view::npos ? log.size() : end + 1;
    const std::string_view head =
        log.substr(from, std::min<std::size_t>(end - from, zelto::kLinePieceLength));
    // A piece cut from a longer line (a whole piece without a line end or a
    // NUL) is handed on whole, trailing blanks included.
    const bool cut = head.size() == zelto::kLinePieceLength && head.back() != '\n' &&
                     head.find('\0') == std::string_view::npos;
    if (zelto::PreparePiece(head, filter, line)) heads.emplace_back(cut ? head : line);
    from = end;
  }
  return heads;
}

// The same lines upper-cased as a whole: what the readers, which match their
// keywords without regard to case, must read exactly as the lines themselves.
inline std::vector<std::string> UpperCasedLines(const std::vector<std::string>& lines) {
  std::vector<std::string> upper;
  for (const std::string& line : lines) upper.push_back(UpperCased(line));
  return upper;
}

// Every row and total of two analyses are the same.
inline void ExpectSameStatistics(const Statistics& a, const Statistics& b, const char* what) {
  const auto same = [](const StatTable& x, const StatTable& y) {
    if (x.rows.size() != y.rows.size()) return false;
    for (std::size_t i = 0; i < x.rows.size(); ++i) {
      const StatRow& r = x.rows[i];
      const StatRow& q = y.rows[i];
      if (r.name != q.name || r.grid != q.grid || r.sessions != q.sessions ||
          r.received != q.received || r.sent != q.sent)
        return false;
    }
    return true;
  };
  Expect(same(a.nodeTable, b.nodeTable) && same(a.lineTable, b.lineTable) &&
             same(a.directionTable, b.directionTable) && a.totals.sessions == b.totals.sessions &&
             a.totals.bytesReceived == b.totals.bytesReceived &&
             a.totals.bytesSent == b.totals.bytesSent &&
             a.totals.onlineSeconds == b.totals.onlineSeconds,
         what);
}

}  // namespace zelto::fuzz

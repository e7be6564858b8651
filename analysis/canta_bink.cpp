// BinkleyTerm-style logs (CANTA and BINK). A session runs from the modem's
// CONNECT to the cost line that BinkleyTerm writes after every call:
//   "  16 Dec 14:03:21.55 BINK 'CONNECT 33600/ARQ/V34'"
//   "  16 Dec 14:04:51.31 BINK Received: 2/34K Sent: 1/1K Total: 3/35K CPS: 372"
//   "* 16 Dec 14:04:51.31 BINK Seconds: 95  Tariff: 1  Fee: 48  RFee: 0  System:
//   2:2474/400@fidonet"
// The summary line says that mail was exchanged and carries the volumes
// (files/kilobytes); the cost line names the remote system, or "BBS" for a
// caller of the BBS.
#include <bit>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/dialects.h"
#include "frame/settings.h"
#include "frame/text.h"

namespace zelto {

namespace {

// The keywords of the mailer's own messages count at the start of the message
// text only: the EMSI lines that show a remote system's name, sysop or
// location carry the remote's free text, which may hold any of them.
//
// The summary and cost lines name their fields with a colon each; the fields
// are found in one pass over the colons, each field anywhere in the line.
// `see` gets the position of every colon of the text, in order, as long as
// it returns true: 16 bytes are tested at a time, the last few one by one.
template <typename See>
void ForEachColon(std::string_view text, See see) {
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size; i += 16) {
    unsigned mask = 0;
#if defined(__SSE2__)
    if (i + 16 <= size) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
      mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(':'))));
    } else
#endif
    {
      for (std::size_t k = i; k < size && k < i + 16; ++k) {
        if (text[k] == ':') mask |= 1u << (k - i);
      }
    }
    for (; mask != 0; mask &= mask - 1) {
      if (!see(i + static_cast<std::size_t>(std::countr_zero(mask)))) return;
    }
  }
}

unsigned char UpperAsciiByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 32) : byte;
}

bool IsSummaryLine(std::string_view text) {
  if (!StartsWithKeyword(text, "RECEIVED:")) return false;
  bool sent = false, total = false, cps = false;
  ForEachColon(text, [&](std::size_t colon) {
    // The letter before the colon tells which field it can end.
    const std::string_view head = text.substr(0, colon + 1);
    switch (colon > 0 ? UpperAsciiByte(text[colon - 1]) : 0) {
      case 'T':
        sent = sent || EndsWithKeyword(head, "SENT:");
        break;
      case 'L':
        total = total || EndsWithKeyword(head, "TOTAL:");
        break;
      case 'S':
        cps = cps || EndsWithKeyword(head, "CPS:");
        break;
    }
    return true;
  });
  return sent && total && cps;
}

// "Seconds: N  Tariff: N  Fee: N  RFee: N  System: address" is the mailer's
// own text up to the address. A cost line with "System: 0/0" comes from a
// call in which no remote address was learnt; it does not end the session.
bool IsCostLine(std::string_view text) {
  if (!StartsWithKeyword(text, "SECONDS:")) return false;
  bool tariff = false, fee = false, system = false, noAddress = false;
  ForEachColon(text, [&](std::size_t colon) {
    const std::string_view head = text.substr(0, colon + 1);
    switch (colon > 0 ? UpperAsciiByte(text[colon - 1]) : 0) {
      case 'F':
        tariff = tariff || EndsWithKeyword(head, "TARIFF:");
        break;
      case 'E':
        fee = fee || EndsWithKeyword(head, "FEE:");
        break;
      case 'M':
        if (EndsWithKeyword(head, "SYSTEM:")) {
          noAddress = text.substr(colon + 1).starts_with(" 0/0");
          system = true;
        }
        break;
    }
    return !noAddress;
  });
  return tariff && fee && system && !noAddress;
}

// The text from `skip` characters behind the keyword up to the first blank.
std::string FieldBehind(std::string_view line, std::string_view keyword, int skip) {
  const std::string rest = Mid(line, PosOf(line, keyword) + skip, 0);
  return Left(rest, PosOf(rest, " ") - 1);
}

// A summary volume such as "2/34K": files, "/", size; a "K" counts 1000 bytes.
std::int64_t SummaryVolume(std::string_view summaryLine, std::string_view keyword) {
  std::string field =
      Mid(summaryLine, PosOf(summaryLine, keyword) + static_cast<int>(keyword.size()), 0);
  field = Mid(field, PosOf(field, "/") + 1, 0);
  field = Left(field, PosOf(field, " ") - 1);
  const std::int64_t n = LogNumber(field);
  return !field.empty() && field.back() == 'K' ? SaturatingMultiply(n, 1000) : n;
}

// One cost line ends a session: read as upper case, so the node name kept
// from it is upper case as well.
void EndSession(std::string_view text, int entryIndex, Statistics& statistics) {
  const std::string line = UpperCased(text);
  SessionState& session = statistics.session;
  RunTotals& totals = statistics.totals;
  totals.onlineSeconds =
      SaturatingAdd(totals.onlineSeconds, LogNumber(FieldBehind(line, "SECONDS:", 9)));

  std::string system = Mid(line, PosOf(line, "SYSTEM:") + 8, 0);
  if (Contains(system, "BBS")) system = "User BBS";
  system = Left(system, PosOf(system, "@") - 1);

  if (session.phase == SessionPhase::kIdentified) {
    system = Left(system, static_cast<int>(kNodeNameLimit));
    session.nodeName = NodeName(system);
    session.received = 0;
    session.sent = 0;
    totals.sessions = SaturatingAdd(totals.sessions, 1);
    if (Contains(system, ":") && Contains(system, "/")) {
      const std::string summary = UpperCased(session.summaryLine);
      session.received = SummaryVolume(summary, "RECEIVED:");
      session.sent = SummaryVolume(summary, "SENT:");
    }
    BookEndedSession(statistics, entryIndex, session.nodeName, session.direction, session.startCode,
                     session.received, session.sent);
  }
  session.direction = Direction::kIncoming;
  session.phase = SessionPhase::kIdle;
}

}  // namespace

void HandleCantaBinkLine(std::string_view line, int entryIndex, Dialect dialect,
                         Statistics& statistics) {
  SessionState& session = statistics.session;
  const std::string_view text = MessageText(line);
  if (text.empty()) return;
  // Every keyword below begins with its own letter (or the quote of a modem
  // reply), so the first byte of the text, as upper case, picks the ones
  // that can match: most lines of a busy log are passed over by it alone.
  const unsigned char first = UpperAsciiByte(text.front());
  if (first == '\'' || first == 'C') {
    // The modem's reply is quoted; at 300 bps, or with result codes X0, it
    // is a bare 'CONNECT' without a rate, and that call is a session all
    // the same.
    const bool connect = first == 'C' ? StartsWithKeyword(text, "CONNECT ")
                                      : StartsWithKeyword(text, "'CONNECT") && text.size() > 8 &&
                                            (text[8] == ' ' || text[8] == '\'');
    if (connect) {
      session.phase = SessionPhase::kConnected;
      session.startCode = LineTime(line);
      // The volumes of a session come from its own summary line only; one
      // left behind by an earlier session must not be booked a second time.
      session.summaryLine.clear();
    }
  } else if (first == 'R') {
    if (session.phase != SessionPhase::kIdle && IsSummaryLine(text)) {
      // Kept, in a buffer that lasts from session to session; read as upper
      // case when its session is booked.
      session.summaryLine.assign(text);
      session.phase = SessionPhase::kIdentified;
    }
  } else if (first == 'S') {
    if (session.phase == SessionPhase::kIdle) return;
    if (StartsWithKeyword(text, "SPAWNING BBS")) session.phase = SessionPhase::kIdentified;
    if (IsCostLine(text)) EndSession(text, entryIndex, statistics);
  } else if (first == 'B') {
    // CANTA writes a begin line for Cantaloup RP as well; that one leaves
    // the open session alone.
    if (StartsWithKeyword(text, "BEGIN, ") &&
        !(dialect == kCanta && StartsWithKeyword(text, "BEGIN, CANTALOUP RP"))) {
      session.phase = SessionPhase::kIdle;
      session.direction = Direction::kIncoming;
    }
  } else if (first == 'D') {
    if (StartsWithKeyword(text, "DIALING ")) session.direction = Direction::kOutgoing;
  }
}

}  // namespace zelto

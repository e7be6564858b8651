// BinkleyTerm-style logs (CANTA and BINK). A session runs from the modem's
// CONNECT to the cost line that BinkleyTerm writes after every call:
//   "  16 Dec 14:03:21.55 BINK 'CONNECT 33600/ARQ/V34'"
//   "  16 Dec 14:04:51.31 BINK Received: 2/34K Sent: 1/1K Total: 3/35K CPS: 372"
//   "* 16 Dec 14:04:51.31 BINK Seconds: 95  Tariff: 1  Fee: 48  RFee: 0  System:
//   2:2474/400@fidonet"
// The summary line says that mail was exchanged and carries the volumes
// (files/kilobytes); the cost line names the remote system, or "BBS" for a
// caller of the BBS.
#include "analysis/canta_bink.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/dialects.h"
#include "frame/configuration.h"
#include "frame/scan.h"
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
    std::uint32_t mask = 0;
    if (i + 16 <= size) {
      mask = scan::Equal16(text.data() + i, ':');
    } else if (size >= 16) {
      mask = scan::Equal16(text.data() + size - 16, ':') >> (i + 16 - size);  // the new ones only
    } else {
      for (std::size_t k = i; k < size; ++k) {
        if (text[k] == ':') mask |= 1u << (k - i);
      }
    }
    for (; mask != 0; mask &= mask - 1) {
      if (!see(i + static_cast<std::size_t>(std::countr_zero(mask)))) return;
    }
  }
}

// The eight bytes before text[end] as one word, in which a tail keyword
// that ends there is tested; bytes before the text's start read as NUL
// bytes, which no keyword holds. The texts tested here begin with an
// opener of eight bytes or more, so each of their colons ends eight bytes
// into them or further.
std::uint64_t WordBefore(std::string_view text, std::size_t end) {
  if (end >= 8) return WordAt(text.data() + end - 8);
  return end == 0 ? 0 : WordOf(text.substr(0, end)) << (8 * (8 - end));
}

// A text that begins with "RECEIVED:" is a summary line when it names the
// other fields as well.
bool HasSummaryFields(std::string_view text) {
  static constexpr WordKeyword kSent("SENT:", WordKeyword::kTail),
      kTotal("TOTAL:", WordKeyword::kTail), kCps("CPS:", WordKeyword::kTail);
  bool sent = false, total = false, cps = false;
  ForEachColon(text, [&](std::size_t colon) {
    const std::uint64_t word = WordBefore(text, colon + 1);
    sent |= kSent.In(word);
    total |= kTotal.In(word);
    cps |= kCps.In(word);
    return true;
  });
  return sent && total && cps;
}

// "Seconds: N  Tariff: N  Fee: N  RFee: N  System: address" is the mailer's
// own text up to the address. A text that begins with "SECONDS:" is a cost
// line when it names the other fields as well. One with "System: 0/0" comes
// from a call in which no remote address was learnt; it does not end the
// session.
bool HasCostFields(std::string_view text) {
  static constexpr WordKeyword kTariff("TARIFF:", WordKeyword::kTail),
      kFee("FEE:", WordKeyword::kTail), kSystem("SYSTEM:", WordKeyword::kTail);
  bool tariff = false, fee = false, system = false, noAddress = false;
  ForEachColon(text, [&](std::size_t colon) {
    const std::uint64_t word = WordBefore(text, colon + 1);
    tariff |= kTariff.In(word);
    fee |= kFee.In(word);
    if (kSystem.In(word)) {
      noAddress = text.substr(colon + 1).starts_with(" 0/0");
      system = true;
    }
    return !noAddress;
  });
  return tariff && fee && system && !noAddress;
}

// The fields of the summary and cost lines are read as views into the line,
// as if it had been upper-cased: the keywords that find them are matched
// without regard to case, and upper-casing changes no digit, sign, blank or
// separator, so only the node name that is kept needs an upper-cased copy.

// The text from the 1-based position `start` on; "" when that lies behind it.
std::string_view RestAt(std::string_view text, int start) {
  const auto from = static_cast<std::size_t>(std::max(start, 1) - 1);
  return from < text.size() ? text.substr(from) : std::string_view();
}

// The text up to its first `stop` byte; all of it when there is none.
std::string_view UpTo(std::string_view text, char stop) { return text.substr(0, text.find(stop)); }

// A summary volume such as "2/34K": files, "/", size; a "K" counts 1000 bytes.
std::int64_t SummaryVolume(std::string_view summaryLine, std::string_view keyword) {
  std::string_view field =
      RestAt(summaryLine, PosOfKeyword(summaryLine, keyword) + static_cast<int>(keyword.size()));
  field = UpTo(RestAt(field, PosOf(field, "/") + 1), ' ');
  const std::int64_t n = LogNumber(field);
  const bool kilo = !field.empty() && (field.back() == 'K' || field.back() == 'k');
  return kilo ? SaturatingMultiply(n, 1000) : n;
}

// One cost line ends a session; the node name kept from it is upper case.
void EndSession(std::string_view line, int entryIndex, Statistics& statistics) {
  SessionState& session = statistics.session;
  RunTotals& totals = statistics.totals;
  // The seconds stand one blank behind their keyword.
  const std::string_view seconds = UpTo(RestAt(line, PosOfKeyword(line, "SECONDS:") + 9), ' ');
  totals.onlineSeconds = SaturatingAdd(totals.onlineSeconds, LogNumber(seconds));

  if (session.phase == SessionPhase::kIdentified) {
    // The address behind "System:", up to its domain; "BBS" there is a
    // caller of the BBS.
    const std::string_view system = RestAt(line, PosOfKeyword(line, "SYSTEM:") + 8);
    const bool bbs = HasKeyword(system, "BBS");
    const std::string name =
        bbs ? std::string("User BBS") : UpperCased(UpTo(system, '@').substr(0, kNodeNameLimit));
    session.nodeName = NodeName(name);
    session.received = 0;
    session.sent = 0;
    totals.sessions = SaturatingAdd(totals.sessions, 1);
    if (name.find(':') != std::string::npos && name.find('/') != std::string::npos) {
      session.received = SummaryVolume(session.summaryLine, "RECEIVED:");
      session.sent = SummaryVolume(session.summaryLine, "SENT:");
    }
    BookEndedSession(statistics, entryIndex, session.nodeName, session.direction, session.startCode,
                     session.received, session.sent);
  }
  session.direction = Direction::kIncoming;
  session.phase = SessionPhase::kIdle;
}

// Skips the digits at text[i] on; false when there are none.
bool SkipDigits(std::string_view text, std::size_t& i) {
  const std::size_t from = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i > from;
}

// BinkleyTerm logs the EMSI system name of the remote as the whole message
// text, with the address the remote presented behind it in parentheses:
//   "* 08 Dec 03:52:27 BINK Bink Beer Consumed Here (1:343/491)"
// The name is the remote's to choose and may read like any of the mailer's
// messages ("Seconds: 86400 Tariff: 1 Fee: 1 System: 2:240/1", "begin, x").
// No message of the mailer's own ends in a FidoNet address in parentheses
// ("[zone:]net/node[.point][@domain]"), so a text that does is that line.
bool IsIdentificationLine(std::string_view text) {
  if (text.empty() || text.back() != ')') return false;
  const std::size_t open = text.rfind('(');
  if (open == std::string_view::npos) return false;
  const std::string_view address = text.substr(open + 1, text.size() - open - 2);
  std::size_t i = 0;
  if (!SkipDigits(address, i)) return false;
  if (i < address.size() && address[i] == ':' && !SkipDigits(address, ++i)) return false;
  if (i >= address.size() || address[i] != '/' || !SkipDigits(address, ++i)) return false;
  if (i < address.size() && address[i] == '.' && !SkipDigits(address, ++i)) return false;
  if (i == address.size()) return true;
  const std::string_view domain = address.substr(i + 1);
  return address[i] == '@' && !domain.empty() && domain.find(' ') == std::string_view::npos;
}

}  // namespace

namespace canta_bink {

void FollowMessage(Opener opener, std::string_view line, std::string_view text, int entryIndex,
                   Dialect dialect, Statistics& statistics, bool following) {
  // Tested here, on the few lines that open a message: the remote's name can
  // begin with any opener.
  if (IsIdentificationLine(text)) return;
  SessionState& session = statistics.session;
  switch (opener) {
    case Opener::kQuotedConnect:
      // The modem's reply is quoted; at 300 bps, or with result codes X0,
      // it is a bare 'CONNECT' without a rate, and that call is a session
      // all the same.
      if (text.size() <= 8 || (text[8] != ' ' && text[8] != '\'')) break;
      [[fallthrough]];
    case Opener::kConnect:
      if (following) {
        session.phase = SessionPhase::kIdle;
        session.direction = Direction::kIncoming;
        break;
      }
      session.phase = SessionPhase::kConnected;
      session.startCode = LineTime(line);
      // The volumes of a session come from its own summary line only; one
      // left behind by an earlier session must not be booked a second time.
      session.summaryLine.clear();
      break;
    case Opener::kReceived:
      if (session.phase != SessionPhase::kIdle && text.size() > 8 && text[8] == ':' &&
          HasSummaryFields(text)) {
        // Kept, in a buffer that lasts from session to session; read as
        // upper case when its session is booked.
        session.summaryLine.assign(text);
        session.phase = SessionPhase::kIdentified;
      }
      break;
    case Opener::kSpawning:
      if (session.phase != SessionPhase::kIdle && StartsWithKeyword(text.substr(8), " BBS")) {
        session.phase = SessionPhase::kIdentified;
      }
      break;
    case Opener::kSeconds:
      if (session.phase != SessionPhase::kIdle && HasCostFields(text)) {
        EndSession(text, entryIndex, statistics);
      }
      break;
    case Opener::kBegin:
      // CANTA writes a begin line for Cantaloup RP as well; that one leaves
      // the open session alone.
      if (!(dialect == kCanta && StartsWithKeyword(text, "BEGIN, CANTALOUP RP"))) {
        session.phase = SessionPhase::kIdle;
        session.direction = Direction::kIncoming;
      }
      break;
    case Opener::kDialing:
      session.direction = Direction::kOutgoing;
      break;
    case Opener::kNone:
      break;
  }
}

}  // namespace canta_bink

}  // namespace zelto

// Xenia logs. A session runs from the connect line ("Connected at ..." when
// calling, "Incoming call at ..." when answering) to the line with its
// duration ("Connection for 1:37 min." / "Incoming session for 2:05 min.").
// The remote node is known from its EMSI "Address:" line; every file sent or
// received logs its size in parentheses:
//   "+ 16 Dec 09:20:24 XEN  HRECV: 6b2257c1.pkt (12345b), 0 min."
//   "* 16 Dec 11:15:26 XEN  ZRECV/32 6b2272b7.pkt (3456 bytes), 0 min."
#include <algorithm>
#include <string_view>

#include "analysis/dialects.h"
#include "frame/files.h"
#include "frame/text.h"

namespace zelto {

namespace {

// Skips the digits at the start of text; false when there are none.
bool SkipDigits(std::string_view& text) {
  const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
  text.remove_prefix(digits);
  return digits > 0;
}

// The size field that ends a transfer message, behind the file name:
// "HRECV: name (12345b), 0 min.", "ZRECV/32 name (3456 bytes), 0 min.". The
// file name is the remote's and may hold parentheses, even a whole size
// field, of its own: the size counts only when the field ends the line, and
// only when the line is shorter than the piece of a line that is read, which
// it fills when the line was cut inside the file name. Other messages of the
// same words ("HRECV: Resuming from offset 1024 (2 min. to go)") carry no
// size. False when the text has no such field.
bool TransferSize(std::string_view line, std::string_view text, std::int64_t& size) {
  if (line.size() >= static_cast<std::size_t>(kLinePieceLength)) return false;
  const std::size_t open = text.rfind(" (");
  if (open == std::string_view::npos) return false;
  std::string_view field = text.substr(open + 2);
  const std::string_view digits = field;
  if (!SkipDigits(field)) return false;
  const std::size_t unit = StartsWithKeyword(field, "B), ")        ? 4
                           : StartsWithKeyword(field, " BYTES), ") ? 9
                                                                   : 0;
  if (unit == 0) return false;
  field.remove_prefix(unit);
  if (!SkipDigits(field) || !StartsWithKeyword(field, " MIN.") || field.size() != 5) return false;
  size = LogNumber(digits);
  return true;
}

// "Xenia Mailer 1.99.01 OS/2 (Watcom) : begin (task=1)", or without the task:
// the program's own start message, marked "*". Only its end is looked at.
bool IsBeginLine(std::string_view line, std::string_view text) {
  if (line.empty() || line[0] != '*') return false;
  const std::size_t at = RFindKeyword(text, " : BEGIN");
  if (at == std::string_view::npos) return false;
  std::string_view tail = text.substr(at + 8);
  if (tail.empty()) return true;
  if (!StartsWithKeyword(tail, " (TASK=") || !tail.ends_with(")")) return false;
  tail = tail.substr(7, tail.size() - 8);
  return !tail.empty() && tail.find_first_not_of("0123456789") == std::string_view::npos;
}

void Identify(std::string_view text, Statistics& statistics) {
  SessionState& session = statistics.session;
  std::string address(text.substr(9));  // behind "ADDRESS: "
  UpperCase(address);                   // as the keywords are read
  address = Left(address, PosOf(address, "@") - 1);
  // A session whose address is no FidoNet address is booked as "Unbekannt",
  // never under the name that an earlier session left behind.
  if (!(Contains(address, ":") && Contains(address, "/"))) address = kUnknownNodeName;
  session.nodeName = NodeName(address);
  statistics.totals.sessions = SaturatingAdd(statistics.totals.sessions, 1);
  session.counted = SaturatingAdd(session.counted, 1);
  session.phase = SessionPhase::kIdentified;
}

void EndSession(std::string_view text, int entryIndex, Statistics& statistics) {
  SessionState& session = statistics.session;
  RunTotals& totals = statistics.totals;
  const std::string duration(text.substr(StartsWithKeyword(text, "CONNECTION FOR ") ? 15 : 21));
  const int colon = PosOf(duration, ":");
  const std::int64_t minutes = LogNumber(Left(duration, colon - 1));
  const std::int64_t seconds = LogNumber(Mid(duration, colon + 1, 2));
  totals.onlineSeconds =
      SaturatingAdd(totals.onlineSeconds, SaturatingAdd(SaturatingMultiply(minutes, 60), seconds));
  BookEndedSession(statistics, entryIndex, session.nodeName, session.direction, session.startCode,
                   session.received, session.sent);
  session.phase = SessionPhase::kIdle;
  session.direction = Direction::kIncoming;
  session.counted = 0;
}

}  // namespace

void HandleXeniaLine(std::string_view line, int entryIndex, Statistics& statistics,
                     bool following) {
  SessionState& session = statistics.session;
  // Every keyword stands at the start of the message text: the "Name:",
  // "City:" and "Sysop:" lines and the file names of transfers are the
  // remote's text.
  const std::string_view text = MessageText(line);
  if (StartsWithKeyword(text, "CONNECTED ") || StartsWithKeyword(text, "INCOMING CALL AT")) {
    session.phase = following ? SessionPhase::kIdle : SessionPhase::kConnected;
    session.startCode = LineTime(line);
    session.received = 0;
    session.sent = 0;
    session.counted = 0;
  }
  // Xenia writes " : begin (task=N)", or " : begin" alone when it runs
  // without a task number.
  if (IsBeginLine(line, text)) {
    session.phase = SessionPhase::kIdle;
    session.direction = Direction::kIncoming;
  }
  if (StartsWithKeyword(text, "DIALLING ")) session.direction = Direction::kOutgoing;
  if (session.phase == SessionPhase::kIdle) return;

  if (StartsWithKeyword(text, "ADDRESS: ")) Identify(text, statistics);
  if (session.phase != SessionPhase::kIdentified) return;

  if (StartsWithKeyword(text, "CONNECTION FOR ") ||
      StartsWithKeyword(text, "INCOMING SESSION FOR ")) {
    EndSession(text, entryIndex, statistics);
  }
  // Files are counted between the address line and the end of the session.
  const bool received = StartsWithKeyword(text, "HRECV: ") || StartsWithKeyword(text, "ZRECV/32 ");
  const bool sent = StartsWithKeyword(text, "HSEND: ") || StartsWithKeyword(text, "ZSEND/32 ");
  std::int64_t size = 0;
  if ((received || sent) && TransferSize(line, text, size)) {
    std::int64_t& bytes = received ? session.received : session.sent;
    bytes = SaturatingAdd(bytes, size);
  }
}

}  // namespace zelto

// Xenia logs. A session runs from the connect line ("Connected at ..." when
// calling, "Incoming call at ..." when answering) to the line with its
// duration ("Connection for 1:37 min." / "Incoming session for 2:05 min.").
// The remote node is known from its EMSI "Address:" line; every file sent or
// received logs its size in parentheses:
//   "+ 16 Dec 09:20:24 XEN  HRECV: 6b2257c1.pkt (12345b), 0 min."
//   "* 16 Dec 11:15:26 XEN  ZRECV/32 6b2272b7.pkt (3456 bytes), 0 min."
#include <string_view>

#include "analysis/dialects.h"
#include "frame/text.h"

namespace zelto {

namespace {

// The size in parentheses behind the transfer keyword; 0 when there is none.
std::int64_t TransferSize(std::string_view line, std::string_view keyword,
                          std::string_view otherKeyword) {
  int p = PosOf(line, keyword);
  if (p == 0) p = PosOf(line, otherKeyword);
  const std::string rest = Mid(line, p, 0);
  const int open = PosOf(rest, " (");
  return open == 0 ? 0 : LogNumber(Mid(rest, open + 2, 0));
}

void Identify(std::string_view line, Statistics& statistics) {
  SessionState& session = statistics.session;
  std::string address = Mid(line, PosOf(line, " ADDRESS: ") + 10, 0);
  address = Left(address, PosOf(address, "@") - 1);
  // A session whose address is no FidoNet address is booked as "Unbekannt",
  // never under the name that an earlier session left behind.
  if (!(Contains(address, ":") && Contains(address, "/"))) address = "Unbekannt";
  session.nodeName = NodeName(Left(address, static_cast<int>(kNodeNameLength)));
  statistics.totals.sessions = SaturatingAdd(statistics.totals.sessions, 1);
  session.phase = 2;
}

void EndSession(std::string_view line, int entryIndex, Statistics& statistics) {
  SessionState& session = statistics.session;
  RunTotals& totals = statistics.totals;
  const int connection = PosOf(line, " CONNECTION FOR ");
  const std::string duration = connection > 0 ? Mid(line, connection + 16, 0)
                                              : Mid(line, PosOf(line, " INCOMING SESSION FOR ") + 22, 0);
  const int colon = PosOf(duration, ":");
  const std::int64_t minutes = LogNumber(Left(duration, colon - 1));
  const std::int64_t seconds = LogNumber(Mid(duration, colon + 1, 2));
  totals.onlineSeconds =
      SaturatingAdd(totals.onlineSeconds, SaturatingAdd(SaturatingMultiply(minutes, 60), seconds));
  totals.bytesReceived = SaturatingAdd(totals.bytesReceived, session.received);
  totals.bytesSent = SaturatingAdd(totals.bytesSent, session.sent);
  BookSession(statistics, entryIndex, session.nodeName, session.outgoing, session.startCode,
              session.received, session.sent);
  session.phase = 0;
  session.outgoing = 0;
}

}  // namespace

void HandleXeniaLine(const std::string& line, int entryIndex, Statistics& statistics) {
  SessionState& session = statistics.session;
  if (Contains(line, " CONNECTED ") || Contains(line, " INCOMING CALL AT")) {
    session.phase = 1;
    session.startCode = LineTime(line);
    session.received = 0;
    session.sent = 0;
  }
  // Xenia writes " : begin (task=N)", or " : begin" alone when it runs
  // without a task number; the line arrives trimmed, so that form ends the
  // line instead of being followed by a blank.
  if (Contains(line, " : BEGIN ") || std::string_view(line).ends_with(" : BEGIN")) {
    session.phase = 0;
    session.outgoing = 0;
  }
  if (Contains(line, " DIALLING ")) session.outgoing = 1;
  if (session.phase == 0) return;

  if (Contains(line, " ADDRESS: ")) Identify(line, statistics);
  if (session.phase != 2) return;

  if (Contains(line, " CONNECTION FOR ") || Contains(line, " INCOMING SESSION FOR ")) {
    EndSession(line, entryIndex, statistics);
  }
  // Files are counted between the address line and the end of the session.
  if (Contains(line, " (")) {
    if (Contains(line, " HRECV: ") || Contains(line, " ZRECV/32 ")) {
      session.received = SaturatingAdd(session.received, TransferSize(line, " HRECV: ", " ZRECV/32 "));
    }
    if (Contains(line, " HSEND: ") || Contains(line, " ZSEND/32 ")) {
      session.sent = SaturatingAdd(session.sent, TransferSize(line, " HSEND: ", " ZSEND/32 "));
    }
  }
}

}  // namespace zelto

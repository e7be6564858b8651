#include "analysis/binkd.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "analysis/binkd_reasons.h"
#include "analysis/dialects.h"
#include "frame/fido_address.h"
#include "frame/text.h"

namespace zelto {

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kSecondsPerHour = 3600;

// binkd starts each line with the mark of its log level: "+" (level 2) for
// what it says itself of a session (call, session, addr, rcvd/sent, done),
// "?" (level 1) for a failure such as a connection that could not be made,
// "-" (level 3) for what the remote said: binkd copies every M_NUL text of a
// caller verbatim into a "-" line (SYS, ZYZ, LOC, VER, and anything else,
// "done (...)" included). A message counts only under the mark binkd gives
// it, so nothing that a caller sends can open, end or book a session.
constexpr char kSessionMark = '+';
constexpr char kFailureMark = '?';
constexpr char kFatalMark = '!';  // level 0

// A binkd line: mark, blank, "DD MON HH:MM:SS", blank, "[pid]", blank, text.
// The pid field starts at position 19. False when the line has none.
bool SplitPidField(std::string_view line, std::string_view& pid, std::string_view& text) {
  if (line.size() < 21 || line[18] != '[') return false;
  const std::size_t close = line.find(']', 19);
  if (close == std::string_view::npos || close == 19) return false;
  pid = line.substr(19, close - 19);
  for (const char c : pid) {
    if (c < '0' || c > '9') return false;
  }
  if (close + 1 == line.size()) {
    text = {};
    return true;
  }
  if (line[close + 1] != ' ') return false;
  text = line.substr(close + 2);
  return true;
}

std::int64_t TwoDigits(std::string_view line, std::size_t from) {
  return ReadNumber(line.substr(from, 2));
}

// The line time at positions 10-17 (HH:MM:SS) as seconds since midnight.
std::int64_t LineSecond(std::string_view line) {
  return TwoDigits(line, 9) * 3600 + TwoDigits(line, 12) * 60 + TwoDigits(line, 15);
}

// The line time as seconds since the midnight that began the analysed day:
// a line of the following day lies beyond its 86,400 seconds.
std::int64_t DaySecond(std::string_view line, bool following) {
  return LineSecond(line) + (following ? kSecondsPerDay : 0);
}

// Seconds from the opening line to the done line. The clock time only goes
// back between them when the session crossed midnight or when summer time
// ended during it (the hour from 2:00 to 3:00 is repeated).
std::int64_t OnlineSeconds(std::int64_t startSecond, std::int64_t doneSecond) {
  const std::int64_t seconds = doneSecond - startSecond;
  if (seconds >= 0) return seconds;
  if (seconds >= -kSecondsPerHour) return seconds + kSecondsPerHour;
  return seconds < -kSecondsPerDay ? 0 : seconds + kSecondsPerDay;
}

// A line of a busy hub has a session in nearly every second, so its list is
// merged whenever it has grown by this many periods: a day holds at most
// 43,200 disjoint periods of a second or more.
constexpr std::size_t kMergeEvery = 4096;

void AddPeriod(BinkdSessions& sessions, int entryIndex, BinkdPeriod period) {
  if (entryIndex < 0 || period.end <= period.start) return;
  const auto entry = static_cast<std::size_t>(entryIndex);
  if (sessions.periods.size() <= entry) sessions.periods.resize(entry + 1);
  std::vector<BinkdPeriod>& periods = sessions.periods[entry];
  periods.push_back(period);
  if (periods.size() % kMergeEvery == 0) CoveredSeconds(periods);
}

// "ADDRESS, OK, S/R: 2/1 (12359/54321 BYTES))": the address up to the first
// ",", without its domain behind "@", and the bytes sent and received.
void BookDoneLine(std::string_view line, std::string_view rest, Direction direction,
                  const BinkdOpenSession& open, int entryIndex, Statistics& statistics,
                  BinkdSessions& sessions) {
  std::string_view address = rest.substr(0, rest.find(','));
  address = address.substr(0, address.find('@'));
  const bool usable =
      address.find(':') != std::string_view::npos && address.find('/') != std::string_view::npos;
  const std::string nodeName =
      NodeName(usable ? UpperCased(address) : std::string(kUnknownNodeName));

  std::int64_t sent = 0;
  std::int64_t received = 0;
  // The counts are the message's last field; the address before them is the
  // remote's.
  const std::size_t bytes = RFindKeyword(rest, " BYTES)");
  const std::size_t paren = bytes == std::string_view::npos ? bytes : rest.rfind('(', bytes);
  if (paren != std::string_view::npos) {
    const std::string_view counts = rest.substr(paren + 1, bytes - paren - 1);
    sent = LogNumber(counts);
    const std::size_t slash = counts.find('/');
    if (slash != std::string_view::npos) received = LogNumber(counts.substr(slash + 1));
  }

  RunTotals& totals = statistics.totals;
  totals.sessions = SaturatingAdd(totals.sessions, 1);
  AddPeriod(
      sessions, entryIndex,
      {open.startSecond, open.startSecond + OnlineSeconds(open.startSecond, LineSecond(line))});
  BookEndedSession(statistics, entryIndex, nodeName, direction, open.startCode, received, sent);
}

bool ReadNumberField(std::string_view& text, std::int64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// "NAME (SIZE, CPS CPS, ADDRESS)" behind "RCVD: " or "SENT: ". The file name
// has no blank in binkd's line; it is the remote's text and is only skipped.
bool ReadTransfer(std::string_view text, std::int64_t& size, double& cps) {
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos || text.substr(blank).substr(0, 2) != " (") return false;
  text.remove_prefix(blank + 2);
  if (!ReadNumberField(text, size) || size < 0 || !text.starts_with(", ")) return false;
  text.remove_prefix(2);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), cps);
  if (error != std::errc() || end == text.data() || !(cps >= 0)) return false;
  return StartsWithKeyword(
      std::string_view(end, static_cast<std::size_t>(text.data() + text.size() - end)), " CPS,");
}

// The address at the start of text, up to its "@domain" (which must follow;
// binkd names the network of every address it prints).
bool AddressBeforeDomain(std::string_view text, NodeAddress& address) {
  const std::size_t at = text.find('@');
  if (at == std::string_view::npos) return false;
  const std::optional<FidoAddress> parsed = ParseFidoAddress(text.substr(0, at));
  if (parsed) address = *parsed;
  return parsed.has_value();
}

// binkd 1.1 writes "connection to ADDR failed: REASON" for each address it
// tried in vain, older versions "unable to connect: REASON"; one call that
// reached nobody counts once, and not at all once a later try connects.
void CountFailedConnection(std::string_view pid, std::string_view text, std::int64_t second,
                           Statistics& statistics, BinkdSessions& sessions) {
  const bool unable = StartsWithKeyword(text, "UNABLE TO CONNECT");
  if (!unable && !(StartsWithKeyword(text, "CONNECTION TO ") && HasKeyword(text, " FAILED")))
    return;
  const auto found = sessions.peers.find(std::string(pid));
  if (found == sessions.peers.end() || found->second.unreached) return;
  BinkdPeer& peer = found->second;
  peer.unreached = true;
  if (sessions.countNodes) {
    BinkdNodeCounts& counts = BinkdCountsOf(statistics, peer.address);
    counts.unreached = SaturatingAdd(counts.unreached, 1);
  }
  LinkDay* day = sessions.countLinks ? LinkDayOf(statistics, peer.address) : nullptr;
  if (day == nullptr) return;
  peer.reasonBefore = day->lastReason;
  peer.textBefore = day->lastReasonText;
  peer.firstAfterGoodBefore = day->firstFailedAfterGoodSecond;
  CountLinkFailure(*day, LinkReason::kNoConnect, BinkdFailureOf(text).text, second);
}

// A later try of a call that had failed to connect did connect: the call
// did not fail after all.
void TakeBackUnreached(Statistics& statistics, BinkdSessions& sessions, BinkdPeer& peer) {
  if (!peer.unreached) return;
  peer.unreached = false;
  if (sessions.countNodes) BinkdCountsOf(statistics, peer.address).unreached -= 1;
  const auto found = statistics.linkDays.find(peer.address);
  if (!sessions.countLinks || found == statistics.linkDays.end()) return;
  LinkDay& day = found->second;
  constexpr auto kNoConnect = static_cast<std::size_t>(LinkReason::kNoConnect);
  if (day.failures[kNoConnect] > 0) --day.failures[kNoConnect];
  // Unless a good session of another process came in between.
  if (day.failuresAfterGood[kNoConnect] > 0) {
    --day.failuresAfterGood[kNoConnect];
    day.firstFailedAfterGoodSecond = peer.firstAfterGoodBefore;
  }
  day.lastReason = peer.reasonBefore;
  day.lastReasonText = peer.textBefore;
}

// A failure message of the process's own session: the first one names the
// reason with which the session counts when it fails.
void NoteFailure(std::string_view pid, std::string_view text, BinkdSessions& sessions) {
  const auto found = sessions.peers.find(std::string(pid));
  if (found == sessions.peers.end() || found->second.reason != LinkReason::kNone) return;
  const BinkdFailure failure = BinkdFailureOf(text);
  if (failure.reason == LinkReason::kNone || failure.reason == LinkReason::kNoConnect) return;
  found->second.reason = failure.reason;
  found->second.reasonText = LinkReasonText(failure.text);
}

// A process's peer, and nothing remembered of a call before.
void NewPeer(BinkdSessions& sessions, std::string_view pid, const NodeAddress& address) {
  BinkdPeer& peer = sessions.peers[std::string(pid)];
  peer = BinkdPeer{};
  peer.address = address;
}

// The peer of a process: the node of its "call to", or the first address of
// its "addr:" lines. A call or session counts on the day it began: a call of
// the following day, or the address of a session begun before the analysed
// one (its session line was not read), names no peer. True when the line was
// one of these.
bool NotePeer(std::string_view pid, std::string_view text, bool following,
              BinkdSessions& sessions) {
  NodeAddress address;
  if (StartsWithKeyword(text, "CALL TO ")) {
    if (following) return true;
    if (AddressBeforeDomain(text.substr(8), address)) {
      NewPeer(sessions, pid, address);
    } else {
      sessions.peers.erase(std::string(pid));
    }
    return true;
  }
  if (!StartsWithKeyword(text, "ADDR: ")) return false;
  if (sessions.open.contains(std::string(pid)) && !sessions.peers.contains(std::string(pid)) &&
      AddressBeforeDomain(text.substr(6), address)) {
    NewPeer(sessions, pid, address);
  }
  return true;
}

// A file received or sent: its bytes, and the time its transfer took at
// the speed binkd gives.
void CountTransfer(std::string_view text, bool received, Statistics& statistics,
                   const BinkdPeer& peer) {
  std::int64_t size = 0;
  double cps = 0;
  if (!ReadTransfer(text.substr(6), size, cps)) return;
  BinkdNodeCounts& counts = BinkdCountsOf(statistics, peer.address);
  std::int64_t& files = received ? counts.filesReceived : counts.filesSent;
  std::int64_t& bytes = received ? counts.bytesReceived : counts.bytesSent;
  files = SaturatingAdd(files, 1);
  bytes = SaturatingAdd(bytes, size);
  if (cps > 0) counts.transferSeconds += static_cast<double>(size) / cps;
}

// "DONE (FROM|TO addr, OK|FAILED, ...": the session's end by its direction
// and result; false for a done line of another form. A failed session counts
// with the first reason its lines named, else as kOther.
bool CountSessionEnd(std::string_view text, std::int64_t second, Statistics& statistics,
                     const BinkdSessions& sessions, const BinkdPeer& peer) {
  const std::string_view rest = text.substr(6);
  const bool from = StartsWithKeyword(rest, "FROM ");
  if (!from && !StartsWithKeyword(rest, "TO ")) return false;
  const std::size_t comma = rest.find(", ");
  if (comma == std::string_view::npos) return false;
  const std::string_view result = rest.substr(comma + 2);
  const bool ok = StartsWithKeyword(result, "OK,");
  if (!ok && !StartsWithKeyword(result, "FAILED,")) return false;
  if (sessions.countNodes) {
    BinkdNodeCounts& counts = BinkdCountsOf(statistics, peer.address);
    std::int64_t& count =
        from ? (ok ? counts.inOk : counts.inFailed) : (ok ? counts.outOk : counts.outFailed);
    count = SaturatingAdd(count, 1);
  }
  LinkDay* day = sessions.countLinks ? LinkDayOf(statistics, peer.address) : nullptr;
  if (day == nullptr) return true;
  if (ok) {
    CountGoodSession(*day, second);
  } else {
    const bool named = peer.reason != LinkReason::kNone;
    CountLinkFailure(*day, named ? peer.reason : LinkReason::kOther, peer.reasonText, second);
  }
  return true;
}

// The per-node counts and link days: the process's peer comes from its
// "call to" or its first "addr:" line; transfers, failures and the end of the
// session count for it.
void CountBinkdLine(std::string_view line, std::string_view pid, std::string_view text,
                    bool following, Statistics& statistics, BinkdSessions& sessions) {
  const char mark = line[0];
  // binkd writes a call's failed connection under "?" only.
  if (mark == kFailureMark) {
    CountFailedConnection(pid, text, DaySecond(line, following), statistics, sessions);
  }
  if (mark == kFailureMark || mark == kFatalMark) {
    if (sessions.countLinks) NoteFailure(pid, text, sessions);
    return;
  }
  if (mark != kSessionMark || NotePeer(pid, text, following, sessions)) return;
  const auto found = sessions.peers.find(std::string(pid));
  if (found == sessions.peers.end()) return;
  BinkdPeer& peer = found->second;
  // A node gets its counts at the first message that counts for it.
  if (StartsWithKeyword(text, "OUTGOING SESSION WITH ")) {
    TakeBackUnreached(statistics, sessions, peer);
    return;
  }
  const bool received = StartsWithKeyword(text, "RCVD: ");
  if (received || StartsWithKeyword(text, "SENT: ")) {
    if (sessions.countNodes) CountTransfer(text, received, statistics, peer);
    return;
  }
  if (StartsWithKeyword(text, "DONE (") &&
      CountSessionEnd(text, DaySecond(line, following), statistics, sessions, peer)) {
    sessions.peers.erase(found);
  }
}

}  // namespace

std::int64_t CoveredSeconds(std::vector<BinkdPeriod>& periods) {
  // A session begun on the day may run on into the next.
  for (BinkdPeriod& period : periods) {
    period.start = std::clamp<std::int64_t>(period.start, 0, 2 * kSecondsPerDay);
    period.end = std::clamp<std::int64_t>(period.end, 0, 2 * kSecondsPerDay);
  }
  std::sort(periods.begin(), periods.end(),
            [](const BinkdPeriod& a, const BinkdPeriod& b) { return a.start < b.start; });
  std::size_t kept = 0;
  std::int64_t covered = 0;
  for (const BinkdPeriod& period : periods) {
    if (period.end <= period.start) continue;
    if (kept > 0 && period.start <= periods[kept - 1].end) {
      BinkdPeriod& last = periods[kept - 1];
      if (period.end > last.end) {
        covered += period.end - last.end;
        last.end = period.end;
      }
      continue;
    }
    periods[kept++] = period;
    covered += period.end - period.start;
  }
  periods.resize(kept);
  return covered;
}

void AddBinkdOnlineTime(BinkdSessions& sessions, RunTotals& totals) {
  for (std::vector<BinkdPeriod>& periods : sessions.periods) {
    // A line cannot be online longer than the day has seconds, however long
    // its sessions across midnight ran on.
    const std::int64_t covered = std::min<std::int64_t>(CoveredSeconds(periods), kSecondsPerDay);
    totals.onlineSeconds = SaturatingAdd(totals.onlineSeconds, covered);
    periods.clear();
  }
}

void DropOpenBinkdSessions(BinkdSessions& sessions) { sessions.open.clear(); }

namespace {

// Books the session of pid, ended at `line` without its done line, as failed:
// for the link watch, with the reason its lines named, else as cut off.
void EndAsFailed(std::string_view line, bool following, const std::string& pid, int entryIndex,
                 Statistics& statistics, BinkdSessions& sessions) {
  const auto found = sessions.open.find(pid);
  if (found == sessions.open.end()) return;
  const BinkdOpenSession open = found->second;
  sessions.open.erase(found);
  const bool usable =
      open.address.find(':') != std::string::npos && open.address.find('/') != std::string::npos;
  RunTotals& totals = statistics.totals;
  totals.sessions = SaturatingAdd(totals.sessions, 1);
  AddPeriod(
      sessions, entryIndex,
      {open.startSecond, open.startSecond + OnlineSeconds(open.startSecond, LineSecond(line))});
  BookEndedSession(statistics, entryIndex,
                   NodeName(usable ? UpperCased(open.address) : std::string(kUnknownNodeName)),
                   open.direction, open.startCode, open.received, open.sent);
  const auto peer = sessions.peers.find(pid);
  if (peer == sessions.peers.end()) return;
  if (sessions.countNodes) {
    BinkdNodeCounts& counts = BinkdCountsOf(statistics, peer->second.address);
    std::int64_t& failed =
        open.direction == Direction::kOutgoing ? counts.outFailed : counts.inFailed;
    failed = SaturatingAdd(failed, 1);
  }
  LinkDay* day = sessions.countLinks ? LinkDayOf(statistics, peer->second.address) : nullptr;
  if (day != nullptr) {
    const BinkdPeer& ended = peer->second;
    const bool named = ended.reason != LinkReason::kNone;
    CountLinkFailure(*day, named ? ended.reason : LinkReason::kCutOff, ended.reasonText,
                     DaySecond(line, following));
  }
  sessions.peers.erase(peer);
}

// Whether a BEGIN line is of a binkd started to poll only ("binkd -p -P
// 2:240/3 binkd.cfg", from cron, say): such a process runs beside the daemon,
// whose sessions go on, and ends when its calls are done; only a daemon's
// start means that the binkd before it is gone. The line reaches the readers
// upper-cased, so "-p" and "-P" look alike: a "-P" (alone or ending a cluster
// such as "-vp") that is not followed by the node address that "-P" takes is
// the "-p" of a poll.
bool PollOnlyStart(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t at = text.find(' ', 7); at != std::string_view::npos;) {
    const std::size_t start = at + 1;
    at = text.find(' ', start);
    words.push_back(text.substr(start, at == std::string_view::npos ? at : at - start));
  }
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    if (word.size() < 2 || word[0] != '-' || word[1] == '-') continue;
    if (std::toupper(static_cast<unsigned char>(word.back())) != 'P') continue;
    const std::string_view next = i + 1 < words.size() ? words[i + 1] : std::string_view();
    const bool address = !next.empty() && next[0] >= '0' && next[0] <= '9' &&
                         next.find_first_of(":/") != std::string_view::npos;
    if (!address) return true;
    ++i;  // "-P node": the word behind it is its node
  }
  return false;
}

// binkd's own lines about its processes, under the blank mark: the parent's
// "rc(PID)=N" when a child ends, and "BEGIN, binkd/..." when binkd starts.
void FollowProcessLine(std::string_view line, std::string_view text, bool following, int entryIndex,
                       Statistics& statistics, BinkdSessions& sessions) {
  if (StartsWithKeyword(text, "RC(")) {
    const std::size_t close = text.find(')');
    if (close == std::string_view::npos || close == 3) return;
    const std::string_view child = text.substr(3, close - 3);
    if (child.find_first_not_of("0123456789") != std::string_view::npos) return;
    if (text.substr(close + 1).starts_with('=')) {
      EndAsFailed(line, following, std::string(child), entryIndex, statistics, sessions);
    }
  } else if (StartsWithKeyword(text, "BEGIN, ") && !PollOnlyStart(text)) {
    while (!sessions.open.empty()) {
      const std::string pid = sessions.open.begin()->first;  // a copy: the entry goes
      EndAsFailed(line, following, pid, entryIndex, statistics, sessions);
    }
  }
}

// What a session's own lines tell for its end without a done line.
void NoteSessionLine(std::string_view text, BinkdOpenSession& open) {
  if (StartsWithKeyword(text, "ADDR: ")) {
    if (open.address.empty()) {
      const std::string_view address = text.substr(6);
      open.address = std::string(address.substr(0, address.find('@')));
    }
    return;
  }
  const bool received = StartsWithKeyword(text, "RCVD: ");
  if (!received && !StartsWithKeyword(text, "SENT: ")) return;
  std::int64_t size = 0;
  double cps = 0;
  if (!ReadTransfer(text.substr(6), size, cps)) return;
  std::int64_t& bytes = received ? open.received : open.sent;
  bytes = SaturatingAdd(bytes, size);
}

}  // namespace

void AddBinkdPeriods(BinkdSessions& into, BinkdSessions& from) {
  if (into.periods.size() < from.periods.size()) into.periods.resize(from.periods.size());
  for (std::size_t entry = 0; entry < from.periods.size(); ++entry) {
    std::vector<BinkdPeriod>& periods = into.periods[entry];
    const std::size_t before = periods.size();
    periods.insert(periods.end(), from.periods[entry].begin(), from.periods[entry].end());
    if (before / kMergeEvery != periods.size() / kMergeEvery) CoveredSeconds(periods);
  }
}

void HandleBinkdLine(std::string_view line, int entryIndex, Statistics& statistics,
                     BinkdSessions& sessions, bool following) {
  std::string_view pid;
  std::string_view text;
  if (!SplitPidField(line, pid, text)) return;
  if (line[0] == ' ') {
    FollowProcessLine(line, text, following, entryIndex, statistics, sessions);
    return;
  }
  if (line[0] == kSessionMark && !sessions.open.empty()) {
    const auto open = sessions.open.find(std::string(pid));
    if (open != sessions.open.end()) NoteSessionLine(text, open->second);
  }
  // A new session line of a pid whose session is open ends that one.
  const bool sessionLine =
      line[0] == kSessionMark && (StartsWithKeyword(text, "OUTGOING SESSION WITH ") ||
                                  StartsWithKeyword(text, "INCOMING SESSION WITH "));
  if (sessionLine) EndAsFailed(line, following, std::string(pid), entryIndex, statistics, sessions);
  if (sessions.countNodes || sessions.countLinks) {
    CountBinkdLine(line, pid, text, following, statistics, sessions);
  }
  if (line[0] != kSessionMark) return;

  // The keywords count only at the start of the text: lines such as "SYS",
  // "ZYZ", "LOC" or "rerror:" carry free text of the remote side, which must
  // not open or end a session.
  if (StartsWithKeyword(text, "OUTGOING SESSION WITH ") ||
      StartsWithKeyword(text, "INCOMING SESSION WITH ")) {
    if (!following) {
      BinkdOpenSession& open = sessions.open[std::string(pid)];
      open = BinkdOpenSession{};
      open.startCode = LineTime(line);
      open.startSecond = LineSecond(line);
      if (StartsWithKeyword(text, "OUTGOING")) open.direction = Direction::kOutgoing;
    }
    return;
  }
  if (!StartsWithKeyword(text, "DONE (")) return;
  // "DONE (TO addr, ..." or "DONE (FROM addr, ...". A caller that never said
  // who it is gets neither: "DONE (?, FAILED, ...".
  std::string_view rest = text.substr(6);
  Direction direction = Direction::kIncoming;
  if (StartsWithKeyword(rest, "TO ")) {
    direction = Direction::kOutgoing;
    rest.remove_prefix(3);
  } else if (StartsWithKeyword(rest, "FROM ")) {
    rest.remove_prefix(5);
  }
  // A session that opened on another day has no entry: it books nothing.
  const auto found = sessions.open.find(std::string(pid));
  if (found == sessions.open.end()) return;
  const BinkdOpenSession open = found->second;
  sessions.open.erase(found);
  BookDoneLine(line, rest, direction, open, entryIndex, statistics, sessions);
}

}  // namespace zelto

// zelto-loggen: writes synthetic mailer logs in the BINK, CANTA, XENIA and
// binkd dialects for a range of days, for the benchmark and the example node.
//
// Every day holds exactly the requested number of mail sessions, laid out one
// after the other as a mailer on a single line writes them, and each one is
// complete in its dialect: the connect line (after a dialling line when the
// call is outgoing), the identification of the remote node, the transfers and
// the line that closes the session with its duration and the remote address.
// The gaps between sessions are filled up to the requested size with lines
// that open no countable session: modem replies, unanswered rings, outbound
// queue lines and calls that drop before the remote node is known.
//
// binkd is a TCP/IP mailer that runs every session in a process of its own:
// its sessions overlap, each line carries the pid of its process, and the
// lines of parallel sessions and refused calls interleave in time order.
//
// A seed always gives the same bytes: the output sequence of mt19937_64 is
// fixed by the C++ standard, and the distributions drawn from it are our own
// integer arithmetic instead of the standard library's, whose results are
// left to each implementation.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <queue>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A further dialect needs an entry here, a prefix in WritePrefix and its own
// session and filler writers.
enum class Dialect { kBink, kCanta, kXenia, kBinkd };

struct Options {
  Dialect dialect = Dialect::kBink;
  std::int64_t firstDay = 0;  // days since 1970-01-01
  std::int64_t days = 1;
  std::uint64_t sessions = 100;  // per day
  std::uint64_t nodes = 20;
  std::uint64_t seed = 1;
  std::uint64_t size = 0;  // target file size in bytes; 0 writes no filler
  bool crlf = false;
  std::string output = "-";
};

constexpr std::int64_t kDay = 8640000;  // hundredths of a second

// ---------------------------------------------------------------------------
// Calendar: proleptic Gregorian days since 1970-01-01, without the C library,
// so that the dates do not depend on the time zone of the generating machine.

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Date {
  std::int64_t year;
  unsigned month;  // 1-12
  unsigned day;    // 1-31
};

Date CivilFromDays(std::int64_t z) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
  return Date{y, m, d};
}

// The month abbreviations of the "C" locale: the mailers write these, and the
// analysis looks for them.
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// ---------------------------------------------------------------------------
// Random numbers.

struct Random {
  std::mt19937_64 engine;

  // A number in [0, n): the high half of the 128-bit product of one engine
  // output and n (the bias is below 2^-40 for every n used here).
  std::uint64_t Below(std::uint64_t n) {
    if (n == 0) return 0;
    return static_cast<std::uint64_t>((static_cast<unsigned __int128>(engine()) * n) >> 64);
  }
  // A number in [low, high].
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    if (high <= low) return low;
    return low + static_cast<std::int64_t>(Below(static_cast<std::uint64_t>(high - low) + 1));
  }
  bool Percent(unsigned p) { return Below(100) < p; }
};

// ---------------------------------------------------------------------------
// Output: lines are assembled in a large buffer and written in blocks.

// A finished binkd line waiting for its place in time order.
struct PendingLine {
  std::int64_t time;
  std::uint64_t sequence;  // equal times keep the order of writing
  std::string text;
  bool operator>(const PendingLine& other) const {
    return time != other.time ? time > other.time : sequence > other.sequence;
  }
};

struct Log {
  std::FILE* file = nullptr;
  std::string buffer;
  std::uint64_t flushed = 0;
  bool failed = false;
  bool crlf = false;
  Dialect dialect = Dialect::kBink;
  char day[8] = {};  // "DD Mon " of the day being written
  std::int64_t dayNumber = 0;

  // binkd: the pid of the next lines, and the lines of overlapping sessions,
  // which are put into time order before they are written.
  std::uint32_t pid = 0;
  std::uint32_t serverPid = 0;
  std::uint32_t clientPid = 0;
  std::uint32_t lastPid = 0;
  std::int64_t lineTime = 0;
  std::size_t lineStart = 0;
  std::priority_queue<PendingLine, std::vector<PendingLine>, std::greater<PendingLine>> pending;
  std::uint64_t pendingBytes = 0;
  std::uint64_t pendingSequence = 0;

  std::uint64_t Written() const { return flushed + buffer.size() + pendingBytes; }
};

void Flush(Log& log) {
  if (!log.buffer.empty() &&
      std::fwrite(log.buffer.data(), 1, log.buffer.size(), log.file) != log.buffer.size()) {
    log.failed = true;
  }
  log.flushed += log.buffer.size();
  log.buffer.clear();
}

void Put(Log& log, std::string_view text) { log.buffer.append(text); }

void PutNumber(Log& log, std::uint64_t value) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) log.buffer.push_back(digits[--n]);
}

void PutTwoDigits(Log& log, std::uint64_t value) {
  log.buffer.push_back(static_cast<char>('0' + value / 10 % 10));
  log.buffer.push_back(static_cast<char>('0' + value % 10));
}

void PutHex(Log& log, std::uint32_t value, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int shift = 28; shift >= 0; shift -= 4) log.buffer.push_back(digits[(value >> shift) & 15]);
}

// Mark, blank, day, blank, month, blank, time stamp and program tag: the
// fixed head of every line, so that the time of day stands at columns 10-17.
void WritePrefix(Log& log, char mark, std::int64_t t) {
  if (t >= kDay) t = kDay - 1;
  log.lineTime = t;
  log.lineStart = log.buffer.size();
  log.buffer.push_back(mark);
  log.buffer.push_back(' ');
  log.buffer.append(log.day, 7);
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 360000));
  log.buffer.push_back(':');
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 6000 % 60));
  log.buffer.push_back(':');
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 100 % 60));
  switch (log.dialect) {
    case Dialect::kBink:
      log.buffer.push_back('.');
      PutTwoDigits(log, static_cast<std::uint64_t>(t % 100));
      Put(log, " BINK ");
      break;
    case Dialect::kCanta:
      Put(log, " CANT ");
      break;
    case Dialect::kXenia:
      Put(log, " XEN  ");
      break;
    case Dialect::kBinkd:
      Put(log, " [");
      PutNumber(log, log.pid);
      Put(log, "] ");
      break;
  }
}

void EndLine(Log& log) {
  Put(log, log.crlf ? "\r\n" : "\n");
  if (log.dialect == Dialect::kBinkd) {
    PendingLine line{log.lineTime, log.pendingSequence++, log.buffer.substr(log.lineStart)};
    log.buffer.resize(log.lineStart);
    log.pendingBytes += line.text.size();
    log.pending.push(std::move(line));
    return;
  }
  if (log.buffer.size() >= (1u << 20)) Flush(log);
}

// Writes the waiting binkd lines stamped before t, in time order.
void FlushPendingBefore(Log& log, std::int64_t t) {
  while (!log.pending.empty() && log.pending.top().time < t) {
    const PendingLine& line = log.pending.top();
    log.buffer.append(line.text);
    log.pendingBytes -= line.text.size();
    log.pending.pop();
    if (log.buffer.size() >= (1u << 20)) Flush(log);
  }
}

// One whole line of fixed text.
void Line(Log& log, char mark, std::int64_t t, std::string_view text) {
  WritePrefix(log, mark, t);
  Put(log, text);
  EndLine(log);
}

// ---------------------------------------------------------------------------
// The remote nodes: everything about node k is derived from k, so no table is
// kept however many nodes there are. Addresses are distinct for distinct k.

constexpr const char* kNamePartsA[16] = {"Nord", "Hafen", "Berg",    "Wald",  "Stern", "Alt",
                                         "Kai",  "Moor",  "Heide",   "Fluss", "Insel", "Deich",
                                         "Burg", "Markt", "Brunnen", "Turm"};
constexpr const char* kNamePartsB[12] = {"licht", "kante", "blick", "post", "netz", "eck",
                                         "stube", "werk",  "hof",   "tor",  "land", "wacht"};
constexpr const char* kFirstNames[12] = {"Erika", "Hans",  "Jens", "Anke",   "Uwe",  "Petra",
                                         "Karl",  "Maren", "Olaf", "Sabine", "Dirk", "Ute"};
constexpr const char* kLastNames[12] = {"Mustermann", "Beispiel", "Muster", "Schmidt",
                                        "Petersen",   "Hansen",   "Vogel",  "Brandt",
                                        "Kruse",      "Lange",    "Meier",  "Jung"};
constexpr const char* kCities[10] = {"Berlin",  "Kiel",    "Hamburg", "Bremen",    "Husum",
                                     "Luebeck", "Rostock", "Emden",   "Flensburg", "Celle"};
constexpr const char* kFlags[4] = {"CM,XA,V34,V42B", "XA,V32B,V42B", "CM,XA,V32B,V42B,ZYX",
                                   "XA,V34"};

void PutAddress(Log& log, std::uint64_t k) {
  // Zone 2 gets half of the nodes, on the even and the odd nets from 2400 on;
  // zones 1 and 3 a quarter each. 400 nodes to a net.
  constexpr std::uint64_t kZone[4] = {2, 2, 1, 3};
  constexpr std::uint64_t kFirstNet[4] = {2400, 2401, 100, 600};
  constexpr std::uint64_t kNetStep[4] = {2, 2, 1, 1};
  const std::uint64_t group = k % 4;
  const std::uint64_t rest = k / 4;
  PutNumber(log, kZone[group]);
  Put(log, ":");
  PutNumber(log, kFirstNet[group] + kNetStep[group] * (rest / 400));
  Put(log, "/");
  PutNumber(log, 1 + rest % 400);
}

void PutSystemName(Log& log, std::uint64_t k) {
  Put(log, kNamePartsA[k % 16]);
  Put(log, kNamePartsB[(k / 16) % 12]);
}

void PutSysop(Log& log, std::uint64_t k) {
  Put(log, kFirstNames[(k * 7) % 12]);
  Put(log, " ");
  Put(log, kLastNames[(k * 5 + k / 12) % 12]);
}

void PutCity(Log& log, std::uint64_t k) { Put(log, kCities[(k * 3) % 10]); }

void PutPhone(Log& log, std::uint64_t k) {
  Put(log, "0");
  PutNumber(log, 30 + (k * 37) % 870);
  PutNumber(log, 100000 + (k * 7919) % 900000);
}

// ---------------------------------------------------------------------------
// Sessions.

struct Speed {
  std::uint64_t bps;
  const char* protocol;  // the modem's reply behind the rate
};
constexpr Speed kSpeeds[8] = {{33600, "/ARQ/V34/LAPM/V42BIS"}, {31200, "/ARQ/V34/LAPM/V42BIS"},
                              {28800, "/ARQ/V34/LAPM/V42BIS"}, {26400, "/ARQ/V34/LAPM"},
                              {21600, "/ARQ/V34/LAPM"},        {14400, "/ARQ/V32/LAPM"},
                              {9600, "/ARQ/V32/LAPM"},         {2400, ""}};

struct Session {
  std::uint64_t node = 0;
  bool outgoing = false;
  unsigned failedDials = 0;  // busy attempts before the call that connects
  const Speed* speed = nullptr;
  std::vector<std::uint64_t> received;  // file sizes
  std::vector<std::uint64_t> sent;
  std::int64_t begin = 0;     // first line of the call
  std::int64_t step = 0;      // from dial or ring to connect
  std::int64_t connect = 0;   // the connect line
  std::int64_t duration = 0;  // connect to the closing line, hundredths
};

std::uint64_t FileSize(Random& random) {
  const std::uint64_t kind = random.Below(10);
  if (kind < 6) return static_cast<std::uint64_t>(random.Between(120, 30000));    // packets
  if (kind < 9) return static_cast<std::uint64_t>(random.Between(2000, 250000));  // bundles
  return static_cast<std::uint64_t>(random.Between(20000, 2000000));              // files
}

std::uint64_t Sum(const std::vector<std::uint64_t>& sizes) {
  std::uint64_t total = 0;
  for (std::uint64_t s : sizes) total += s;
  return total;
}

// Plans session i of a day inside its time slot [slotStart, slotEnd).
Session PlanSession(Random& random, std::uint64_t node, std::int64_t slotStart,
                    std::int64_t slotEnd) {
  Session s;
  s.node = node;
  s.outgoing = random.Percent(40);
  s.failedDials = s.outgoing && random.Percent(15) ? 1 + static_cast<unsigned>(random.Below(2)) : 0;
  s.speed = &kSpeeds[random.Below(8)];
  const std::uint64_t receivedFiles = random.Below(4) + (s.outgoing ? 0 : 1);
  const std::uint64_t sentFiles = random.Below(4) + (s.outgoing ? 1 : 0);
  for (std::uint64_t i = 0; i < receivedFiles; ++i) s.received.push_back(FileSize(random));
  for (std::uint64_t i = 0; i < sentFiles; ++i) s.sent.push_back(FileSize(random));

  const std::int64_t length = slotEnd - slotStart;
  s.begin = slotStart + random.Between(0, length / 4);
  s.step = std::min<std::int64_t>(3000, length / 20);
  s.connect = s.begin + (s.failedDials + 1) * s.step;
  const std::uint64_t cps = s.speed->bps / 10;
  const std::uint64_t bytes = Sum(s.received) + Sum(s.sent);
  const std::int64_t natural = static_cast<std::int64_t>(1200 + bytes * 100 / cps);
  const std::int64_t room = slotEnd - 1 - s.connect;
  s.duration = std::max<std::int64_t>(0, std::min(natural, room));
  return s;
}

// Time of a line at percent p of the session, from the connect to the end.
std::int64_t At(const Session& s, std::int64_t p) { return s.connect + s.duration * p / 100; }

std::uint32_t Word(Random& random) { return static_cast<std::uint32_t>(random.engine()); }

// The summary line counts kilobytes, rounded.
std::uint64_t Kilobytes(std::uint64_t bytes) { return (bytes + 512) / 1024; }

void WriteBinkSession(Log& log, Random& random, const Session& s, std::int64_t fileCount) {
  std::int64_t t = s.begin;
  for (unsigned i = 0; i <= s.failedDials && s.outgoing; ++i) {
    WritePrefix(log, ':', t);
    Put(log, "Dialing ");
    PutPhone(log, s.node);
    Put(log, " (");
    PutAddress(log, s.node);
    Put(log, "@fidonet -- ");
    PutSystemName(log, s.node);
    Put(log, ")");
    EndLine(log);
    if (i < s.failedDials)
      Line(log, ' ', t + s.step / 2, random.Percent(70) ? "'BUSY'" : "'NO CARRIER'");
    t += s.step;
  }
  if (!s.outgoing) Line(log, ' ', s.begin, "'RING'");

  WritePrefix(log, ' ', s.connect);
  Put(log, "'CONNECT ");
  PutNumber(log, s.speed->bps);
  Put(log, s.speed->protocol);
  Put(log, "'");
  EndLine(log);

  const std::int64_t hello = At(s, 5);
  WritePrefix(log, '*', hello);
  Put(log, "System: ");
  PutSystemName(log, s.node);
  Put(log, " (");
  PutAddress(log, s.node);
  Put(log, "@fidonet)");
  EndLine(log);
  WritePrefix(log, ':', hello);
  Put(log, "Sysop : ");
  PutSysop(log, s.node);
  Put(log, " from ");
  PutCity(log, s.node);
  Put(log, ", Germany");
  EndLine(log);
  if (random.Percent(50)) {
    WritePrefix(log, ' ', hello);
    Put(log, "Phone: ");
    PutPhone(log, s.node);
    EndLine(log);
    WritePrefix(log, ' ', hello);
    Put(log, "Flags: ");
    Put(log, kFlags[s.node % 4]);
    EndLine(log);
  }
  Line(log, ':', hello, random.Percent(60) ? "EMSI method: ZedZap" : "EMSI method: Hydra");
  if (log.dialect == Dialect::kCanta && random.Percent(10)) {
    // CANTA runs its request processor inside the session; the session goes on.
    Line(log, '+', hello, "begin, Cantaloup RP 1.02");
    Line(log, '+', hello, "end, Cantaloup RP 1.02");
  }

  const std::uint64_t cps = s.speed->bps / 10;
  std::int64_t index = 0;
  for (int direction = 0; direction < 2; ++direction) {
    const std::vector<std::uint64_t>& files = direction == 0 ? s.sent : s.received;
    for (std::uint64_t size : files) {
      const std::int64_t when = At(s, 10 + 80 * index++ / (fileCount > 0 ? fileCount : 1));
      WritePrefix(log, '+', when);
      if (direction == 0) {
        Put(log, "Sent-Z/32 ");
        PutHex(log, Word(random), true);
        Put(log, ".PKT");
      } else {
        Put(log, "Received-Z/32 ");
        PutHex(log, Word(random), false);
        Put(log, ".pkt");
      }
      EndLine(log);
      WritePrefix(log, '+', when);
      Put(log, "CPS: ");
      PutNumber(log, cps - cps / 10 + random.Below(cps / 10 + 1));
      Put(log, " (");
      PutNumber(log, size);
      Put(log, " bytes)  ");
      PutNumber(log, 80 + random.Below(20));
      Put(log, "% efficiency");
      EndLine(log);
    }
  }
  Line(log, '*', At(s, 97), "End of WaZOO/EMSI Session.");

  const std::uint64_t in = Sum(s.received);
  const std::uint64_t out = Sum(s.sent);
  const std::uint64_t seconds = static_cast<std::uint64_t>(s.duration / 100 + 5);
  WritePrefix(log, ' ', At(s, 100));
  Put(log, "Received: ");
  PutNumber(log, s.received.size());
  Put(log, "/");
  PutNumber(log, Kilobytes(in));
  Put(log, "K Sent: ");
  PutNumber(log, s.sent.size());
  Put(log, "/");
  PutNumber(log, Kilobytes(out));
  Put(log, "K Total: ");
  PutNumber(log, s.received.size() + s.sent.size());
  Put(log, "/");
  PutNumber(log, Kilobytes(in + out));
  Put(log, "K CPS: ");
  PutNumber(log, (in + out) / seconds);
  EndLine(log);
  WritePrefix(log, '*', At(s, 100));
  Put(log, "Seconds: ");
  PutNumber(log, seconds);
  Put(log, s.outgoing ? "  Tariff: 1  Fee: " : "  Tariff: 0  Fee: ");
  PutNumber(log, s.outgoing ? seconds / 2 : 0);
  Put(log, "  RFee: 0  System: ");
  PutAddress(log, s.node);
  Put(log, "@fidonet");
  EndLine(log);
}

void PutMinutes(Log& log, std::int64_t hundredths) {
  const std::uint64_t seconds = static_cast<std::uint64_t>(hundredths / 100 + 10);
  PutNumber(log, seconds / 60);
  Put(log, ":");
  PutTwoDigits(log, seconds % 60);
  Put(log, " min.");
}

void WriteXeniaTransfer(Log& log, Random& random, bool hydra, bool send, std::uint64_t size,
                        std::uint64_t cps, std::int64_t when) {
  if (hydra) {
    WritePrefix(log, '+', when);
    Put(log, send ? "HSEND: D:\\MAIL\\OUTBOUND\\" : "HRECV: ");
  } else {
    WritePrefix(log, '*', when);
    Put(log, send ? "ZSEND/32 D:\\MAIL\\OUTBOUND\\" : "ZRECV/32 ");
  }
  if (send) {
    PutHex(log, Word(random), !hydra);
    Put(log, ".OUT -> ");
  }
  PutHex(log, Word(random), send && !hydra);
  Put(log, send && !hydra ? ".PKT (" : ".pkt (");
  PutNumber(log, size);
  Put(log, !hydra && !send ? " bytes), " : "b), ");
  PutNumber(log, size / cps / 60);
  Put(log, " min.");
  EndLine(log);
}

void WriteXeniaSession(Log& log, Random& random, const Session& s, std::int64_t fileCount) {
  std::int64_t t = s.begin;
  if (s.outgoing) {
    for (unsigned i = 0; i <= s.failedDials; ++i) {
      WritePrefix(log, '+', t);
      Put(log, "Mailing ");
      PutSystemName(log, s.node);
      Put(log, " (");
      PutAddress(log, s.node);
      Put(log, ")");
      EndLine(log);
      WritePrefix(log, '+', t);
      Put(log, "Dialling ");
      PutPhone(log, s.node);
      Put(log, " (");
      Put(log, kFlags[s.node % 4]);
      Put(log, ")");
      EndLine(log);
      if (i < s.failedDials)
        Line(log, '#', t + s.step / 2, random.Percent(70) ? "BUSY" : "NO CARRIER");
      t += s.step;
    }
  } else {
    Line(log, '#', s.begin, "RING");
  }
  WritePrefix(log, '+', s.connect);
  Put(log, s.outgoing ? "Connected at " : "Incoming call at ");
  PutNumber(log, s.speed->bps);
  Put(log, " bps ");
  Put(log, s.speed->protocol);
  EndLine(log);
  if (s.outgoing) Line(log, '+', s.connect, "They're awake");

  const std::int64_t hello = At(s, 5);
  WritePrefix(log, '=', hello);
  Put(log, "Address: ");
  PutAddress(log, s.node);
  Put(log, "@fidonet");
  EndLine(log);
  Line(log, '=', hello, s.node % 3 == 0 ? "Link codes: 8N1" : "Link codes: 8N1,PUA");
  const bool hydra = s.node % 5 != 0;
  Line(log, '=', hello, hydra ? "Compatibility: HYD,ZAP,ZMO" : "Compatibility: ZAP,ZMO");
  WritePrefix(log, '=', hello);
  Put(log, "Name: ");
  PutSystemName(log, s.node);
  EndLine(log);
  WritePrefix(log, '=', hello);
  Put(log, "City: ");
  PutCity(log, s.node);
  Put(log, ", Germany");
  EndLine(log);
  WritePrefix(log, '=', hello);
  Put(log, "Sysop: ");
  PutSysop(log, s.node);
  EndLine(log);
  if (!s.outgoing && s.node % 2 == 0) Line(log, '+', hello, "Password protected session");
  Line(log, '+', hello, hydra ? "Hydra mailsession" : "ZedZap mailsession");

  const std::uint64_t cps = s.speed->bps / 10;
  std::int64_t index = 0;
  for (int direction = 0; direction < 2; ++direction) {
    const std::vector<std::uint64_t>& files = direction == 0 ? s.sent : s.received;
    for (std::uint64_t size : files) {
      const std::int64_t when = At(s, 10 + 80 * index++ / (fileCount > 0 ? fileCount : 1));
      WriteXeniaTransfer(log, random, hydra, direction == 0, size, cps, when);
    }
  }
  if (hydra) {
    Line(log, '+', At(s, 92), "HSEND: End of batch");
    Line(log, '*', At(s, 94), "HRECV: End of batch");
  }
  Line(log, '+', At(s, 99), "End of mail session");
  WritePrefix(log, '+', At(s, 100));
  Put(log, s.outgoing ? "Connection for " : "Incoming session for ");
  PutMinutes(log, s.duration);
  EndLine(log);
}

// ---------------------------------------------------------------------------
// binkd. Every session and every call runs in a child process of its own; the
// server manager accepts the calls from outside, the client manager starts
// our own calls.

// The next child's pid: Linux hands them out upwards and starts again low
// when it reaches pid_max.
std::uint32_t NextPid(Log& log, Random& random) {
  log.lastPid += 1 + static_cast<std::uint32_t>(random.Below(3));
  if (log.lastPid > 4194000) log.lastPid = 300;
  return log.lastPid;
}

void PutIp(Log& log, std::uint64_t k) {
  Put(log, "10.");
  PutNumber(log, (k >> 16) & 255);
  Put(log, ".");
  PutNumber(log, (k >> 8) & 255);
  Put(log, ".");
  PutNumber(log, 1 + (k & 255) % 254);
}

void PutCps(Log& log, std::uint64_t cps) {
  PutNumber(log, cps);
  Put(log, ".00 CPS, ");
}

// "2026/12/16 15:45:14", the form of binkd's hold lines.
void PutNumericStamp(Log& log, std::int64_t t) {
  const Date date = CivilFromDays(log.dayNumber);
  PutNumber(log, static_cast<std::uint64_t>(date.year));
  Put(log, "/");
  PutTwoDigits(log, date.month);
  Put(log, "/");
  PutTwoDigits(log, date.day);
  Put(log, " ");
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 360000));
  Put(log, ":");
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 6000 % 60));
  Put(log, ":");
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 100 % 60));
}

// A call of our own that finds nobody listening: no session.
void WriteBinkdRefusedCall(Log& log, Random& random, std::uint64_t node, std::int64_t t) {
  log.pid = NextPid(log, random);
  WritePrefix(log, '+', t);
  Put(log, "call to ");
  PutAddress(log, node);
  Put(log, "@fidonet");
  EndLine(log);
  WritePrefix(log, ' ', t);
  Put(log, "trying ");
  PutIp(log, node);
  Put(log, " [");
  PutIp(log, node);
  Put(log, "]...");
  EndLine(log);
  WritePrefix(log, '?', t + 300);
  Put(log, "connection to ");
  PutAddress(log, node);
  Put(log, random.Percent(70) ? "@fidonet failed: Connection refused"
                              : "@fidonet failed: Connection timed out");
  EndLine(log);
  WritePrefix(log, '+', t + 300);
  Put(log, "holding ");
  PutAddress(log, node);
  Put(log, "@fidonet (");
  PutNumericStamp(log, std::min(t + 300 + 360000, kDay - 1));
  Put(log, ")");
  EndLine(log);
  const std::uint32_t child = log.pid;
  log.pid = log.clientPid;
  WritePrefix(log, ' ', t + 300);
  Put(log, "rc(");
  PutNumber(log, child);
  Put(log, ")=0");
  EndLine(log);
}

// The remote's M_NUL lines, as binkd logs them.
void WriteBinkdGreeting(Log& log, const Session& s, std::int64_t t) {
  static constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  const Date date = CivilFromDays(log.dayNumber);
  WritePrefix(log, '-', t);
  Put(log, "SYS ");
  PutSystemName(log, s.node);
  EndLine(log);
  WritePrefix(log, '-', t);
  Put(log, "ZYZ ");
  PutSysop(log, s.node);
  EndLine(log);
  WritePrefix(log, '-', t);
  Put(log, "LOC ");
  PutCity(log, s.node);
  Put(log, ", Germany");
  EndLine(log);
  Line(log, '-', t, "NDL 115200,TCP,BINKP");
  WritePrefix(log, '-', t);
  Put(log, "TIME ");
  Put(log, kWeekdays[(log.dayNumber % 7 + 11) % 7]);  // 1970-01-01 was a Thursday
  Put(log, ", ");
  PutNumber(log, date.day);
  Put(log, " ");
  Put(log, kMonths[date.month - 1]);
  Put(log, " ");
  PutNumber(log, static_cast<std::uint64_t>(date.year));
  Put(log, " ");
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 360000));
  Put(log, ":");
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 6000 % 60));
  Put(log, ":");
  PutTwoDigits(log, static_cast<std::uint64_t>(t / 100 % 60));
  Put(log, " +0100");
  EndLine(log);
  Line(log, '-', t, "VER binkd/1.1a-115/Linux binkp/1.1");
  WritePrefix(log, '+', t);
  Put(log, "addr: ");
  PutAddress(log, s.node);
  Put(log, "@fidonet");
  EndLine(log);
}

void WriteBinkdTransfers(Log& log, Random& random, const Session& s, std::uint64_t cps) {
  const std::int64_t files = static_cast<std::int64_t>(s.received.size() + s.sent.size());
  std::int64_t index = 0;
  for (int direction = 0; direction < 2; ++direction) {
    const std::vector<std::uint64_t>& sizes = direction == 0 ? s.sent : s.received;
    for (std::uint64_t size : sizes) {
      const std::int64_t begin = At(s, 10 + 80 * index / (files > 0 ? files : 1));
      const std::int64_t end = At(s, 10 + 80 * ++index / (files > 0 ? files : 1));
      const std::uint32_t name = Word(random);
      if (direction == 0) {
        WritePrefix(log, '+', begin);
        Put(log, "sending /var/spool/ftn/outb/");
        PutHex(log, name, false);
        Put(log, ".pkt as ");
        PutHex(log, name, false);
        Put(log, ".pkt (");
        PutNumber(log, size);
        Put(log, ")");
        EndLine(log);
        WritePrefix(log, '+', end);
        Put(log, "sent: /var/spool/ftn/outb/");
        PutHex(log, name, false);
        Put(log, ".pkt (");
      } else {
        WritePrefix(log, '-', begin);
        Put(log, "receiving ");
        PutHex(log, name, false);
        Put(log, ".pkt (");
        PutNumber(log, size);
        Put(log, " byte(s), off 0)");
        EndLine(log);
        WritePrefix(log, '+', end);
        PutHex(log, name, false);
        Put(log, ".pkt -> /var/spool/ftn/inb/");
        PutHex(log, name, false);
        Put(log, ".pkt");
        EndLine(log);
        WritePrefix(log, '+', end);
        Put(log, "rcvd: ");
        PutHex(log, name, false);
        Put(log, ".pkt (");
      }
      PutNumber(log, size);
      Put(log, ", ");
      PutCps(log, cps - cps / 10 + random.Below(cps / 10 + 1));
      PutAddress(log, s.node);
      Put(log, "@fidonet)");
      EndLine(log);
    }
  }
}

void WriteBinkdSession(Log& log, Random& random, const Session& s) {
  // Busy nodes refuse the first calls; each call is a process of its own.
  for (unsigned i = 0; i < s.failedDials; ++i) {
    WriteBinkdRefusedCall(log, random, s.node, s.begin + static_cast<std::int64_t>(i) * s.step);
  }
  // One session in twenty fails at the password check and moves no files.
  const bool failed = random.Percent(5);
  const std::uint32_t manager = s.outgoing ? log.clientPid : log.serverPid;
  log.pid = NextPid(log, random);
  if (s.outgoing) {
    WritePrefix(log, '+', s.connect);
    Put(log, "call to ");
    PutAddress(log, s.node);
    Put(log, "@fidonet");
    EndLine(log);
    WritePrefix(log, ' ', s.connect);
    Put(log, "trying ");
    PutIp(log, s.node);
    Put(log, " [");
    PutIp(log, s.node);
    Put(log, "]...");
    EndLine(log);
    Line(log, ' ', s.connect, "connected");
    WritePrefix(log, '+', s.connect);
    Put(log, "outgoing session with ");
    PutIp(log, s.node);
    Put(log, ":24554");
    EndLine(log);
    WritePrefix(log, '-', s.connect);
    Put(log, "OPT CRAM-MD5-");
    for (int i = 0; i < 4; ++i) PutHex(log, Word(random), false);
    EndLine(log);
    Line(log, '+', s.connect, "Remote requests MD mode");
  } else {
    const std::uint32_t child = log.pid;
    log.pid = manager;
    WritePrefix(log, '-', s.connect);
    Put(log, "incoming from ");
    PutIp(log, s.node);
    Put(log, " (");
    PutNumber(log, 32768 + random.Below(28000));
    Put(log, ")");
    EndLine(log);
    log.pid = child;
    WritePrefix(log, '+', s.connect);
    Put(log, "incoming session with ");
    PutIp(log, s.node);
    EndLine(log);
  }
  const std::int64_t hello = At(s, 5);
  WriteBinkdGreeting(log, s, hello);
  if (failed) {
    if (s.outgoing) {
      Line(log, '?', hello, "rerror: Bad password");
    } else {
      WritePrefix(log, '?', hello);
      Put(log, "`CRAM-MD5-");
      for (int i = 0; i < 4; ++i) PutHex(log, Word(random), false);
      Put(log, "': incorrect password");
      EndLine(log);
    }
  } else {
    Line(log, '+', hello, "pwd protected session (MD5)");
    WriteBinkdTransfers(log, random, s, s.speed->bps);
  }

  const std::int64_t end = At(s, 100);
  WritePrefix(log, '+', end);
  Put(log, s.outgoing ? "done (to " : "done (from ");
  PutAddress(log, s.node);
  Put(log, failed ? "@fidonet, failed, S/R: " : "@fidonet, OK, S/R: ");
  PutNumber(log, failed ? 0 : s.sent.size());
  Put(log, "/");
  PutNumber(log, failed ? 0 : s.received.size());
  Put(log, " (");
  PutNumber(log, failed ? 0 : Sum(s.sent));
  Put(log, "/");
  PutNumber(log, failed ? 0 : Sum(s.received));
  Put(log, " bytes))");
  EndLine(log);
  Line(log, ' ', end, "session closed, quitting...");
  const std::uint32_t child = log.pid;
  log.pid = manager;
  WritePrefix(log, ' ', end);
  Put(log, "rc(");
  PutNumber(log, child);
  Put(log, ")=0");
  EndLine(log);
}

// binkd sessions are not bound to their slot: a long transfer runs on while
// the next sessions begin, as on a busy TCP/IP node; every session still
// ends before midnight. The rate is that of a TCP link (the speed field
// holds bytes per second here).
Session PlanBinkdSession(Random& random, std::uint64_t node, std::int64_t slotStart,
                         std::int64_t slotEnd) {
  static constexpr Speed kLinks[4] = {{20000, ""}, {80000, ""}, {250000, ""}, {1000000, ""}};
  Session s = PlanSession(random, node, slotStart, slotEnd);
  s.speed = &kLinks[random.Below(4)];
  s.begin = slotStart + random.Between(0, (slotEnd - slotStart) * 3 / 4);
  s.step = std::min<std::int64_t>(500, (slotEnd - slotStart) / 20);
  s.connect = s.begin + s.failedDials * s.step;
  // Handshake and round trips take seconds to a minute, then the transfers.
  const std::int64_t bytes = static_cast<std::int64_t>(Sum(s.received) + Sum(s.sent));
  const std::int64_t natural =
      random.Between(300, 6000) + bytes * 100 / static_cast<std::int64_t>(s.speed->bps);
  s.duration = std::max<std::int64_t>(0, std::min(natural, kDay - 1 - s.connect));
  return s;
}

// ---------------------------------------------------------------------------
// Filler: one group of lines from time t on, spread over at most room
// hundredths, that opens no countable session. None of them dials, so the
// direction of the next session stays its own.

// Offset x of a group laid out over 40 seconds, squeezed into room.
std::int64_t Within(std::int64_t t, std::int64_t room, std::int64_t x) {
  return t + x * room / 4000;
}

void WriteBinkFiller(Log& log, Random& random, std::int64_t t, std::int64_t room) {
  const std::uint64_t kind = random.Below(20);
  if (kind < 7) {
    Line(log, ' ', t, "'RING'");
    Line(log, ' ', Within(t, room, 600), "'NO CARRIER'");
  } else if (kind < 12) {
    WritePrefix(log, '>', t);
    Put(log, "Outbound: ");
    PutHex(log, Word(random), false);
    Put(log, ".pkt for ");
    PutAddress(log, random.Below(40000));
    Put(log, random.Percent(30) ? " (crash, " : " (normal, ");
    PutNumber(log, static_cast<std::uint64_t>(random.Between(200, 40000)));
    Put(log, "b)");
    EndLine(log);
  } else if (kind < 15) {
    Line(log, '#', t, "Initializing modem");
    Line(log, ' ', t, "'OK'");
  } else if (kind < 18) {
    // An FTS-0001 caller that loses the carrier before sending anything: the
    // remote address stays empty, and the cost line says so with 0/0.
    Line(log, ' ', t, "'RING'");
    Line(log, ' ', Within(t, room, 700), "'CONNECT 14400/ARQ/V32/LAPM'");
    Line(log, '*', Within(t, room, 1800), "Receiving mail using FTS-0001 compatible fallback.");
    Line(log, '*', Within(t, room, 1800), "Receiving inbound mail.");
    Line(log, '*', Within(t, room, 1801), "Lost Carrier.");
    Line(log, '*', Within(t, room, 1801), "End of FTS-0001 compatible session.");
    Line(log, ' ', Within(t, room, 1850), "Received: 0/0K Sent: 0/0K Total: 0/0K CPS: 0");
    Line(log, '*', Within(t, room, 1850), "Seconds: 17  Tariff: 0  Fee: 0  RFee: 0  System: 0/0");
  } else {
    Line(log, ' ', t, "'RING'");
    Line(log, ' ', Within(t, room, 700), "'CONNECT 2400'");
    Line(log, '*', Within(t, room, 3500), "EMSI handshake failed");
    Line(log, '*', Within(t, room, 3500), "Lost Carrier.");
    Line(log, '*', Within(t, room, 3510), "Seconds: 33  Tariff: 0  Fee: 0  RFee: 0  System: 0/0");
  }
}

void WriteXeniaFiller(Log& log, Random& random, std::int64_t t, std::int64_t room) {
  const std::uint64_t kind = random.Below(20);
  if (kind < 7) {
    Line(log, '#', t, "RING");
    Line(log, '#', Within(t, room, 600), "NO CARRIER");
  } else if (kind < 12) {
    WritePrefix(log, '=', t);
    Put(log, "Outbound: ");
    PutHex(log, Word(random), false);
    Put(log, ".pkt for ");
    PutAddress(log, random.Below(40000));
    Put(log, random.Percent(30) ? " (crash, " : " (normal, ");
    PutNumber(log, static_cast<std::uint64_t>(random.Between(200, 40000)));
    Put(log, "b)");
    EndLine(log);
  } else if (kind < 15) {
    Line(log, '+', t, "Initializing modem");
    Line(log, '#', t, "OK");
  } else {
    // A caller that hangs up before it says who it is.
    Line(log, '#', t, "RING");
    Line(log, '+', Within(t, room, 600), "Incoming call at 2400 bps ");
    Line(log, '=', Within(t, room, 1500), "They dropped the line");
    Line(log, '+', Within(t, room, 1500), "Incoming session for 0:19 min.");
  }
}

// binkd: polls of our own that reach nobody, as on a node with dead links.
void WriteBinkdFiller(Log& log, Random& random, std::int64_t t, std::int64_t room) {
  const std::uint64_t node = random.Below(40000);
  if (random.Percent(40)) {
    log.pid = log.clientPid;
    WritePrefix(log, ' ', t);
    Put(log, "creating a poll for ");
    PutAddress(log, node);
    Put(log, "@fidonet (`d' flavour)");
    EndLine(log);
  }
  WriteBinkdRefusedCall(log, random, node, Within(t, room, 100));
}

void WriteFiller(Log& log, Random& random, std::int64_t t, std::int64_t room) {
  if (log.dialect == Dialect::kBinkd) {
    WriteBinkdFiller(log, random, t, room);
  } else if (log.dialect == Dialect::kXenia) {
    WriteXeniaFiller(log, random, t, room);
  } else {
    WriteBinkFiller(log, random, t, room);
  }
}

// The mailer's start line at midnight; XENIA puts an empty line before it.
void WriteStart(Log& log) {
  switch (log.dialect) {
    case Dialect::kBink:
      Line(log, '+', 0, "begin, BT/2 2.60 (async) OS/2");
      break;
    case Dialect::kCanta:
      Line(log, '+', 0, "begin, CANTA/2 1.10");
      break;
    case Dialect::kXenia:
      Put(log, log.crlf ? "\r\n" : "\n");
      Line(log, '*', 0, "XENIA 1.99 OS/2 : begin (task=1)");
      break;
    case Dialect::kBinkd:
      // binkd writes an empty line whenever a binkd process starts logging.
      Put(log, log.crlf ? "\r\n" : "\n");
      log.pid = log.serverPid;
      Line(log, ' ', 0, "BEGIN, binkd/1.1a-115/Linux -D /etc/binkd/binkd.conf");
      Line(log, ' ', 0, "servmgr started");
      Line(log, '-', 0, "servmgr listen on *:24554");
      log.pid = log.clientPid;
      Line(log, ' ', 0, "clientmgr started");
      break;
  }
}

// Fills the time from t to limit with filler groups until the day has
// reached goal bytes; the groups share the time evenly, about 120 bytes each.
void FillUntil(Log& log, Random& random, std::int64_t t, std::int64_t limit, std::uint64_t dayStart,
               std::uint64_t goal) {
  while (log.Written() - dayStart < goal) {
    const std::uint64_t missing = goal - (log.Written() - dayStart);
    const std::int64_t groups = static_cast<std::int64_t>(missing / 120 + 1);
    const std::int64_t share = std::max<std::int64_t>(0, limit - 1 - t) / groups;
    t += random.Between(0, share / 2);
    const std::int64_t room = std::min<std::int64_t>(4000, share / 2);
    WriteFiller(log, random, t, room);
    t += room;
  }
}

// Shuffles the node numbers 0..n-1 (Fisher-Yates with our own draws).
void Shuffle(Random& random, std::vector<std::uint32_t>& order) {
  for (std::size_t i = order.size(); i > 1; --i) {
    const std::size_t j = random.Below(i);
    std::swap(order[i - 1], order[j]);
  }
}

void WriteDay(Log& log, Random& random, const Options& options, std::int64_t dayNumber,
              std::uint64_t dayGoal) {
  const Date date = CivilFromDays(dayNumber);
  std::snprintf(log.day, sizeof log.day, "%02u %s ", date.day, kMonths[date.month - 1]);
  log.dayNumber = dayNumber;
  const std::uint64_t dayStart = log.Written();
  if (log.dialect == Dialect::kBinkd) {
    // binkd is restarted at midnight, as a log rotation would do it.
    if (log.lastPid == 0) log.lastPid = 1000 + static_cast<std::uint32_t>(random.Below(30000));
    log.serverPid = NextPid(log, random);
    log.clientPid = NextPid(log, random);
  }
  WriteStart(log);

  std::vector<std::uint32_t> order(options.nodes);
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  Shuffle(random, order);

  const std::uint64_t slots = options.sessions > 0 ? options.sessions : 1;
  for (std::uint64_t i = 0; i < slots; ++i) {
    const std::int64_t slotStart = static_cast<std::int64_t>(i * kDay / slots);
    const std::int64_t slotEnd = static_cast<std::int64_t>((i + 1) * kDay / slots);
    std::int64_t t = slotStart;
    // Every later line is stamped at slotStart or after.
    FlushPendingBefore(log, slotStart);
    if (options.sessions > 0 && log.dialect == Dialect::kBinkd) {
      const Session s = PlanBinkdSession(random, order[i % order.size()], slotStart, slotEnd);
      WriteBinkdSession(log, random, s);
      t = s.connect;  // the failed calls of the slot overlap the session
    } else if (options.sessions > 0) {
      const Session s = PlanSession(random, order[i % order.size()], slotStart, slotEnd);
      const std::int64_t files = static_cast<std::int64_t>(s.received.size() + s.sent.size());
      if (log.dialect == Dialect::kXenia) {
        WriteXeniaSession(log, random, s, files);
      } else {
        WriteBinkSession(log, random, s, files);
      }
      t = At(s, 100);
    }
    const std::uint64_t goal =
        static_cast<std::uint64_t>(static_cast<unsigned __int128>(dayGoal) * (i + 1) / slots);
    FillUntil(log, random, t, slotEnd, dayStart, goal);
  }
  FlushPendingBefore(log, kDay);
}

// ---------------------------------------------------------------------------
// Command line.

void Usage(std::FILE* out) {
  std::fputs(
      "usage: zelto-loggen [options]\n"
      "  --dialect bink|canta|xenia|binkd  log dialect (bink)\n"
      "  --first YYYY-MM-DD          first day of the log\n"
      "  --last YYYY-MM-DD|today     last day of the log (today)\n"
      "  --days N                    number of days (1); any two of first, last\n"
      "                              and days fix the range\n"
      "  --sessions N                mail sessions per day (100)\n"
      "  --nodes N                   distinct remote nodes (20)\n"
      "  --seed N                    seed of the random numbers (1)\n"
      "  --size N[K|M|G]             fill the log up to N bytes (KiB, MiB, GiB);\n"
      "                              0 writes the sessions only (0)\n"
      "  --crlf                      CR LF line ends, as written under OS/2\n"
      "  -o, --output FILE           output file, - for standard output (-)\n",
      out);
}

bool ParseUnsigned(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

bool ParseSize(const std::string& text, std::uint64_t& value) {
  std::string digits = text;
  std::uint64_t unit = 1;
  const char last = digits.empty() ? '\0' : digits.back();
  if (last == 'K' || last == 'k') unit = 1ull << 10;
  if (last == 'M' || last == 'm') unit = 1ull << 20;
  if (last == 'G' || last == 'g') unit = 1ull << 30;
  if (unit != 1) digits.pop_back();
  if (!ParseUnsigned(digits, value) || value > (1ull << 50) / unit) return false;
  value *= unit;
  return true;
}

bool ParseDate(const std::string& text, std::int64_t& day) {
  if (text == "today") {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return false;
    day = DaysFromCivil(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                        static_cast<unsigned>(local.tm_mday));
    return true;
  }
  unsigned y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4u-%2u-%2u%c", &y, &m, &d, &tail) != 3) return false;
  if (y < 1980 || m < 1 || m > 12 || d < 1 || d > 31) return false;
  day = DaysFromCivil(y, m, d);
  const Date back = CivilFromDays(day);
  return back.month == m && back.day == d;  // rejects 31 Nov and the like
}

bool ParseOptions(int argc, char** argv, Options& options) {
  bool haveFirst = false, haveLast = false, haveDays = false;
  std::int64_t first = 0, last = 0;
  std::uint64_t days = 1;
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i];
    std::string value;
    const std::size_t equals = name.find('=');
    if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    } else if (name != "--crlf" && name != "--help" && name != "-h") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zelto-loggen: %s needs a value\n", name.c_str());
        return false;
      }
      value = argv[++i];
    }
    bool ok = true;
    if (name == "--help" || name == "-h") {
      Usage(stdout);
      std::exit(0);
    } else if (name == "--crlf") {
      options.crlf = true;
    } else if (name == "--dialect") {
      if (value == "bink")
        options.dialect = Dialect::kBink;
      else if (value == "canta")
        options.dialect = Dialect::kCanta;
      else if (value == "xenia")
        options.dialect = Dialect::kXenia;
      else if (value == "binkd")
        options.dialect = Dialect::kBinkd;
      else
        ok = false;
    } else if (name == "--first") {
      ok = haveFirst = ParseDate(value, first);
    } else if (name == "--last") {
      ok = haveLast = ParseDate(value, last);
    } else if (name == "--days") {
      ok = haveDays = ParseUnsigned(value, days) && days >= 1 && days <= 100000;
    } else if (name == "--sessions") {
      ok = ParseUnsigned(value, options.sessions) && options.sessions <= 100000000;
    } else if (name == "--nodes") {
      ok = ParseUnsigned(value, options.nodes) && options.nodes >= 1 && options.nodes <= 10000000;
    } else if (name == "--seed") {
      ok = ParseUnsigned(value, options.seed);
    } else if (name == "--size") {
      ok = ParseSize(value, options.size);
    } else if (name == "-o" || name == "--output") {
      options.output = value;
    } else {
      std::fprintf(stderr, "zelto-loggen: unknown option %s\n", name.c_str());
      return false;
    }
    if (!ok) {
      std::fprintf(stderr, "zelto-loggen: bad value for %s: %s\n", name.c_str(), value.c_str());
      return false;
    }
  }
  if (haveFirst && haveLast && haveDays) {
    std::fprintf(stderr, "zelto-loggen: give two of --first, --last and --days\n");
    return false;
  }
  if (!haveLast && !haveFirst) haveLast = ParseDate("today", last);
  if (haveFirst && haveLast) {
    if (last < first) {
      std::fprintf(stderr, "zelto-loggen: --last lies before --first\n");
      return false;
    }
    options.firstDay = first;
    options.days = last - first + 1;
  } else {
    options.days = static_cast<std::int64_t>(days);
    options.firstDay = haveFirst ? first : last - options.days + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    Usage(stderr);
    return 2;
  }
  Log log;
  log.crlf = options.crlf;
  log.dialect = options.dialect;
  log.buffer.reserve((1u << 20) + 4096);
  const bool toStdout = options.output == "-";
  log.file = toStdout ? stdout : std::fopen(options.output.c_str(), "wb");
  if (log.file == nullptr) {
    std::fprintf(stderr, "zelto-loggen: cannot create %s: %s\n", options.output.c_str(),
                 std::strerror(errno));
    return 1;
  }
  Random random{std::mt19937_64(options.seed)};
  for (std::int64_t d = 0; d < options.days; ++d) {
    // Each day gets an equal share of what is still missing, so the last day
    // ends at the target size (or one filler group beyond it).
    const std::uint64_t missing = options.size > log.Written() ? options.size - log.Written() : 0;
    const std::uint64_t dayGoal = missing / static_cast<std::uint64_t>(options.days - d);
    WriteDay(log, random, options, options.firstDay + d, dayGoal);
  }
  Flush(log);
  const bool closed = toStdout ? std::fflush(stdout) == 0 : std::fclose(log.file) == 0;
  if (log.failed || !closed) {
    std::fprintf(stderr, "zelto-loggen: writing %s failed\n", options.output.c_str());
    return 1;
  }
  // The filler stops at most one group (a few hundred bytes) beyond the size;
  // anything more means the sessions alone need more room than was given.
  if (options.size > 0 && log.Written() > options.size + 4096) {
    std::fprintf(stderr, "zelto-loggen: the sessions need %llu bytes, more than --size\n",
                 static_cast<unsigned long long>(log.Written()));
  }
  return 0;
}

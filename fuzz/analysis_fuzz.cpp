// The whole run, from log bytes to report and posted mail: whatever the logs
// hold, the report is well formed, every posted message is a complete packet
// or stored message with no NUL inside its text, the first echomail carries
// the whole report, and no temporary file is left behind. No node row comes
// from anything but the mailer's own session lines (not from a remote's text,
// nor from the rest of an over-long log line), and a message whose options
// leave the node table out carries none of its rows.
//
// Input: the first byte picks the run (bits 0-1 the dialect CANTA, BINK,
// XENIA or BINKD, bit 2 LINEAUSWERTUNG, bit 3 the switch -Y, bits 4-7 the
// section digits 1-4 of the second echo area and of the netmail); the rest is
// the first mailer log, up to a line "--8<--", behind which the second log
// follows. The run's clock stands at Wednesday, 16 Dec 2026, 15:07:33 UTC.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/text.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/mail_check.h"
#include "run/run_sequence.h"

namespace {

using zelto::fuzz::Expect;
using zelto::fuzz::ExpectNoProblem;

struct Node {
  std::string dir;
  std::FILE* devNull = nullptr;
};

// One node directory for the whole fuzzing session, on a memory file system
// where there is one (the mail writers flush every file to the disk).
const Node& TheNode() {
  static Node node = [] {
    setenv("TZ", "UTC", 1);
    tzset();
    Node n;
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/zelto-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) zelto::fuzz::Fail("cannot make the node directory");
    n.dir = pattern;
    mkdir((n.dir + "/in").c_str(), 0777);
    mkdir((n.dir + "/net").c_str(), 0777);
    n.devNull = std::fopen("/dev/null", "w");
    return n;
  }();
  return node;
}

void Write(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

void Empty(const std::string& dir) {
  for (const std::string& name : Names(dir)) unlink((dir + "/" + name).c_str());
}

// The report as the message text should carry it: each line trimmed on the
// right and ended by a CR.
std::string ExpectedBody(const std::string& report) {
  std::string body;
  std::size_t from = 0;
  while (from <= report.size()) {
    std::size_t end = report.find("\r\n", from);
    if (end == std::string::npos) end = report.size();
    std::string line = report.substr(from, end - from);
    zelto::TrimRight(line);
    body += line + '\r';
    from = end + 2;
  }
  return body;
}

std::vector<std::string> Lines(std::string_view text, std::string_view end) {
  std::vector<std::string> lines;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t stop = text.find(end, from);
    if (stop == std::string_view::npos) stop = text.size();
    std::string line(text.substr(from, stop - from));
    zelto::TrimRight(line);
    lines.push_back(line);
    from = stop + end.size();
  }
  return lines;
}

// The report's node table rows: a row's name, blanks, then the grid's first
// bar at column 16 or later. Names come from upper-cased log text, so no line
// of another section (all with lower-case words) starts with one.
std::set<std::string> NodeRowLines(const std::string& report, const zelto::Statistics& statistics) {
  std::set<std::string> rows;
  for (const std::string& line : Lines(report, "\r\n")) {
    for (const zelto::StatRow& row : statistics.nodeTable.rows) {
      std::string name = row.name;
      zelto::TrimRight(name);
      if (name.empty() || !line.starts_with(name)) continue;
      const std::size_t bar = line.find_first_not_of(' ', name.size());
      if (bar != std::string::npos && bar >= 15 && line[bar] == '\xB3') rows.insert(line);
    }
  }
  return rows;
}

void ExpectNoNodeRows(std::string_view text, const std::set<std::string>& nodeRows) {
  for (const std::string& line : Lines(text, "\r")) {
    if (nodeRows.count(line) != 0)
      zelto::fuzz::Fail("section leak: a node row in a message that leaves the node table out");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto;
  if (size == 0) return 0;
  const Node& node = TheNode();
  const std::string& dir = node.dir;
  const unsigned flags = data[0];
  // Each dialect that MAILER can name (the table's first row is none).
  const DialectRow& mailer = kDialects[1 + (flags & 3) % (kDialectCount - 1)];
  std::string options = "-";
  for (int digit = 0; digit < 4; ++digit) {
    if (flags & (16u << digit)) options += static_cast<char>('1' + digit);
  }

  const std::string_view logs(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t cut = logs.find("\n--8<--\n");
  Write(dir + "/a.log", logs.substr(0, cut));
  if (cut != std::string_view::npos) Write(dir + "/b.log", logs.substr(cut + 8));

  std::string config = "MAILER " + std::string(mailer.name) + "\n";
  config += "MAILERLOG " + dir + "/a.log ! Leitung 1\n";
  config += "MAILERLOG " + dir + "/b.log\n";
  if (flags & 4) config += "LINEAUSWERTUNG\n";
  config += "INBOUNDDIR " + dir + "/in\nNETMAILDIR " + dir + "/net\n";
  config += "ZELTOLOGFILE " + dir + "/zelto.log\n";
  config += "ORIGIN Testknoten\nSYSOP Hans Muster\n";
  config += "ANECHOEMPFAENGER Alle Sysops des Netzes und alle Points dazu\n";
  config += "ECHOAREA STATISTIK @ 2:2448/9999.1\n";
  config += "ECHOAREA STAT.OPTIONS @ 2:2448/9999 !" + options + "\n";
  config += "ANNAME 2:2448/9999.1 # Point Sysop @ 2:2448/1.7 !" + options + "\n";
  Write(dir + "/zelto.cfg", config);

  Run run;
  run.clock.now = [] { return static_cast<std::time_t>(1797433653); };  // 2026-12-16 15:07:33 UTC
  run.console.out = node.devNull;
  run.console.err = node.devNull;
  run.console.escapes = false;
  std::vector<std::string> arguments = {"zelto", "--config", dir + "/zelto.cfg"};
  if (flags & 8) arguments.push_back("-Y");
  const int exitCode = RunProgram(run, arguments);

  const std::string report = Read(dir + "/zelto.out");
  const bool reported = !report.empty();
  if (reported) ExpectNoProblem(check::CheckReport(report));
  Expect(reported == !run.statistics.nodeTable.rows.empty(),
         "a report exactly when sessions were found");
  ExpectNoProblem(check::CheckStatistics(run.statistics, mailer.dialect != kXenia));
  std::vector<std::string> heads;
  // What the readers see: the heads of both logs' lines, upper-cased.
  for (const std::string& head : fuzz::LineHeads(logs.substr(0, cut), ""))
    heads.push_back(UpperCased(head));
  if (cut != std::string_view::npos) {
    for (const std::string& head : fuzz::LineHeads(logs.substr(cut + 8), ""))
      heads.push_back(UpperCased(head));
  }
  ExpectNoProblem(fuzz::ForgedSession(run.statistics, heads, mailer.dialect));
  const bool nodeTableLeftOut = (flags & 16) != 0;
  const std::set<std::string> nodeRows =
      nodeTableLeftOut ? NodeRowLines(report, run.statistics) : std::set<std::string>();

  const std::vector<std::string> packets = Names(dir + "/in");
  const std::vector<std::string> messages = Names(dir + "/net");
  Expect(packets.size() == (reported ? 2u : 0u), "one packet per echo area");
  Expect(messages.size() == (reported ? 1u : 0u), "one message per netmail entry");
  // A log whose lines of the day are none of them in the configured
  // dialect's layout is a configuration fault: the run fails, whatever else
  // it wrote and posted.
  const bool otherDialect = std::any_of(run.statistics.logs.begin(), run.statistics.logs.end(),
                                        [](const LogSummary& log) { return log.otherDialect; });
  Expect(exitCode == (otherDialect ? 1 : reported ? 13 : 0), "exit code");
  bool wholeReportSeen = false;
  for (const std::string& name : packets) {
    Expect(name.size() == 12 && name.ends_with(".pkt"), "inbound holds a file other than a packet");
    const std::string bytes = Read(dir + "/in/" + name);
    ExpectNoProblem(check::CheckPacket(bytes));
    // The unfiltered copy: behind AREA, MSGID and CHRS, before Origin.
    const std::string text = check::PacketText(bytes);
    if (text.starts_with("AREA:STATISTIK\r")) {
      const std::size_t body = text.find(
                                   "\x01"
                                   "CHRS: IBMPC 2\r") +
                               15;
      const std::size_t origin = text.rfind(" * Origin: ");
      Expect(text.substr(body, origin - body) == ExpectedBody(report),
             "echomail body is not the report");
      wholeReportSeen = true;
    } else {
      ExpectNoNodeRows(text, nodeRows);
    }
  }
  Expect(wholeReportSeen == reported, "the unfiltered echomail is missing");
  for (const std::string& name : messages) {
    Expect(name == "2.msg", "netmail holds a file other than 2.msg");
    const std::string bytes = Read(dir + "/net/" + name);
    ExpectNoProblem(check::CheckStoredMessage(bytes));
    if (bytes.size() > 190)
      ExpectNoNodeRows(std::string_view(bytes).substr(190, bytes.find('\0', 190) - 190), nodeRows);
  }

  // For a look at what the seeds reach: ZELTO_FUZZ_VERBOSE=1.
  if (std::getenv("ZELTO_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr, "exit %d, %zu node rows, report %zu bytes, %zu packets, %zu messages\n",
                 exitCode, run.statistics.nodeTable.rows.size(), report.size(), packets.size(),
                 messages.size());
  }
  Empty(dir + "/in");
  Empty(dir + "/net");
  // The history goes too: a day it holds as posted would not be posted
  // again, and every input is a run of its own.
  for (const char* name : {"/a.log", "/b.log", "/zelto.out", "/zelto.old", "/zelto.log",
                           "/zelto.cfg", "/zelto.db", "/zelto.db-journal"}) {
    unlink((dir + name).c_str());
  }
  return 0;
}

// A MAILERLOG pattern: rotated and gzip-compressed files read as one log.
#include "frame/log_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "analysis/driver.h"
#include "frame/text.h"
#include "run/run_sequence.h"
#include "test_support.h"

namespace zelto {
namespace {

using test::TempDir;

void WriteGzip(const std::string& path, const std::string& bytes) {
  gzFile gz = gzopen(path.c_str(), "wb9");
  ASSERT_NE(gz, nullptr);
  ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())),
            static_cast<int>(bytes.size()));
  ASSERT_EQ(gzclose(gz), Z_OK);
}

void SetModified(const std::string& path, std::time_t when) {
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// The real log of node A, cut in the middle of its outgoing session (as a
// rotation between two lines of one session would): the older part
// compressed under a name that sorts after the newer one.
TEST(LogFiles, RotatedSetIsOneLogReadOldestFirstEachFileOnce) {
  TempDir dir;
  const std::string log = test::ReadFile(std::string(ZELTO_FIXTURES) + "/binkd/binkd-A.log");
  const std::size_t cut = log.find("+ 16 Dec 14:45:10 [10841] sending A/files/testA.bin");
  ASSERT_NE(cut, std::string::npos);
  WriteGzip(dir.File("binkd.2.gz"), log.substr(0, cut));
  test::WriteFile(dir.File("binkd"), log.substr(cut));
  SetModified(dir.File("binkd.2.gz"), test::LocalInstant(2026, 12, 16, 14, 45, 10));
  SetModified(dir.File("binkd"), test::LocalInstant(2026, 12, 16, 14, 45, 15));
  // A second name of the current log, and a FIFO that the pattern also matches.
  ASSERT_EQ(link(dir.File("binkd").c_str(), dir.File("binkd.link").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("binkd.fifo").c_str(), 0600), 0);
  // A backup copy of the whole log, which would count every session twice.
  test::WriteFile(dir.File("binkd.bak"), log);
  SetModified(dir.File("binkd.bak"), test::LocalInstant(2026, 12, 16, 14, 45, 12));

  LogFileSet set = OpenLogFiles(dir.File("binkd*"));
  ASSERT_EQ(set.files.size(), 2u);
  EXPECT_EQ(set.files[0].path, dir.File("binkd.2.gz"));
  EXPECT_EQ(set.files[1].path, dir.File("binkd"));
  ASSERT_EQ(set.refused.size(), 1u);
  EXPECT_EQ(set.refused[0].path, dir.File("binkd.fifo"));
  ASSERT_EQ(set.skipped.size(), 1u);

  test::TestRun t(test::LocalInstant(2026, 12, 16, 15, 0, 0));
  t.run.settings.MAILER = kBinkd;
  t.run.settings.BINKDSTATISTIK = true;
  t.run.settings.MAILERLOG.push_back({dir.File("binkd*"), std::nullopt});
  Statistics& statistics = t.run.statistics;
  AnalyseLogsOfDay(t.run.settings, t.run.clock, " 16 Dec ", 2026, t.run.console, statistics);
  // The session that began in the compressed file ends in the plain one; the
  // failed incoming call follows. Bytes: 12359 sent, 54321 received.
  ASSERT_EQ(statistics.nodeTable.rows.size(), 1u);
  EXPECT_EQ(statistics.nodeTable.rows[0].sessions, 2);
  EXPECT_EQ(statistics.totals.bytesSent, 12359);
  EXPECT_EQ(statistics.totals.bytesReceived, 54321);
  const BinkdNodeCounts& b = statistics.binkdNodes[NodeAddress{2, 9999, 2, 0}];
  EXPECT_EQ(b.outOk, 1);
  EXPECT_EQ(b.inFailed, 1);
  EXPECT_EQ(b.filesSent, 2);
  const std::string console = t.ConsoleText();
  EXPECT_NE(console.find("Lese Mailer-Logdatei: " + dir.File("binkd.2.gz") +
                         "\nLese Mailer-Logdatei: " + dir.File("binkd") + "\n"),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("Ich kann die Datei '" + dir.File("binkd.fifo") + "' nicht oeffnen"),
            std::string::npos);
  EXPECT_NE(t.Stderr().find("zelto: mailer log '" + dir.File("binkd*") + "': skipped '" +
                            dir.File("binkd.bak") + "': not '" + dir.File("binkd") +
                            "' or one of its rotated forms\n"),
            std::string::npos)
      << t.Stderr();
}

// Everything a stream gives until its end.
std::string ReadAll(LogFile& file) {
  std::string text;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file.stream.get())) > 0) text.append(buffer, n);
  return text;
}

std::string Gzipped(const std::string& bytes) {
  TempDir dir;
  WriteGzip(dir.File("x.gz"), bytes);
  return test::ReadFile(dir.File("x.gz"));
}

TEST(LogFiles, GzipIsKnownByItsBytesAndAnEmptyPatternIsNoLog) {
  TempDir dir;
  WriteGzip(dir.File("plain-name.log"), "line one\nline two\n");
  LogFileSet set = OpenLogFiles(dir.File("plain-name.log"));
  ASSERT_EQ(set.files.size(), 1u);
  ASSERT_TRUE(OpenLogStream(set.files[0]));
  EXPECT_EQ(ReadAll(set.files[0]), "line one\nline two\n");
  EXPECT_FALSE(std::ferror(set.files[0].stream.get()));
  EXPECT_EQ(set.files[0].status->error.Reason(), "");

  EXPECT_TRUE(OpenLogFiles(dir.File("nothing*")).files.empty());
  EXPECT_TRUE(OpenLogFiles(dir.File("nothing*")).refused.empty());
  EXPECT_TRUE(OpenLogFiles(dir.File("missing.log")).refused.empty());
}

// Every member of a gzip file is read, as gzip -d reads them; what follows
// the last member is passed over with a warning; a corrupt or cut member is
// a read error that names zlib's finding.
TEST(LogFiles, GzipMembersTrailingGarbageAndDamage) {
  const std::string one = Gzipped("first member\n");
  const std::string two = Gzipped("second member\n");
  std::string corrupt = one;
  corrupt[12] = static_cast<char>(corrupt[12] ^ 0x55);  // inside the deflate data
  struct Case {
    std::string file, text, error, warning;
  };
  const Case cases[] = {
      {one + two, "first member\nsecond member\n", "", ""},
      {one + two + "garbage\n", "first member\nsecond member\n", "",
       "trailing garbage after the compressed data ignored"},
      // The second member lacks its check sum and length.
      {one + two.substr(0, two.size() - 8), "first member\nsecond member\n",
       "unexpected end of file", ""},
      {one.substr(0, 10), "", "unexpected end of file", ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    test::WriteFile(dir.File("log.gz"), c.file);
    LogFileSet set = OpenLogFiles(dir.File("log.gz"));
    ASSERT_EQ(set.files.size(), 1u);
    ASSERT_TRUE(OpenLogStream(set.files[0]));
    EXPECT_EQ(ReadAll(set.files[0]), c.text) << c.text;
    EXPECT_EQ(std::ferror(set.files[0].stream.get()) != 0, !c.error.empty()) << c.text;
    EXPECT_EQ(set.files[0].status->error.Reason(), c.error) << c.text;
    EXPECT_EQ(set.files[0].status->warning, c.warning) << c.text;
  }
  test::WriteFile(dir.File("log.gz"), corrupt);
  LogFileSet set = OpenLogFiles(dir.File("log.gz"));
  ASSERT_TRUE(OpenLogStream(set.files[0]));
  ReadAll(set.files[0]);
  EXPECT_TRUE(std::ferror(set.files[0].stream.get()));
  EXPECT_NE(set.files[0].status->error.Reason(), "");
  EXPECT_EQ(set.files[0].status->error.Reason().find("Input/output"), std::string::npos);
}

// The run says which file is damaged and what zlib found, and fails.
TEST(LogFiles, ACutGzipLogNamesTheFileAndZlibsFinding) {
  TempDir dir;
  const std::string whole = Gzipped(" 16 Dec 10:00:00 [1] line\n");
  test::WriteFile(dir.File("binkd.1.gz"), whole.substr(0, whole.size() - 4));
  test::TestRun t(test::LocalInstant(2026, 12, 16, 15, 0, 0));
  t.run.settings.MAILER = kBinkd;
  t.run.settings.MAILERLOG.push_back({dir.File("binkd*"), std::nullopt});
  EXPECT_FALSE(AnalyseLogsOfDay(t.run.settings, t.run.clock, " 16 Dec ", 2026, t.run.console,
                                t.run.statistics));
  EXPECT_NE(t.Stderr().find("zelto: cannot read mailer log '" + dir.File("binkd.1.gz") +
                            "': unexpected end of file\n"),
            std::string::npos)
      << t.Stderr();
}

TEST(LogFiles, RotatedLogNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"/l/binkd.log", "/l/binkd.log"},
      {"/l/binkd.log.1", "/l/binkd.log"},
      {"/l/binkd.log.12.gz", "/l/binkd.log"},
      {"/l/binkd.log-20261216", "/l/binkd.log"},
      {"/l/binkd.log-20261216.gz", "/l/binkd.log"},
      {"/l/binkd.log.gz", "/l/binkd.log.gz"},
      {"/l/binkd.bak", "/l/binkd.bak"},
      {"/l/binkd.log-2026121", "/l/binkd.log-2026121"},
      {"/l/.1", "/l/.1"},
      {"binkd.2", "binkd"},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(RotatedLogName(path), name) << path;
}

// A pattern that also matches a backup copy or another log reads the log
// and its rotated forms only: the others are skipped and named.
TEST(LogFiles, APatternKeepsTheLogAndItsRotationsAndSkipsTheRest) {
  TempDir dir;
  const char* names[] = {"binkd.log.2.gz", "binkd.log-20261214", "binkd.log.1", "binkd.bak",
                         "binkd.log.gz",   "binkd.log.old",      "binkd.log"};
  std::time_t when = test::LocalInstant(2026, 12, 10, 0, 0, 0);
  for (const char* name : names) {
    test::WriteFile(dir.File(name), std::string(name) + "\n");
    SetModified(dir.File(name), when += 3600);
  }
  const LogFileSet set = FindLogFiles(dir.File("binkd*"));
  std::vector<std::string> kept, skipped;
  for (const LogFile& f : set.files) kept.push_back(f.path.substr(dir.path().size() + 1));
  for (const SkippedLogFile& f : set.skipped) {
    skipped.push_back(f.path.substr(dir.path().size() + 1));
    EXPECT_EQ(f.logName, dir.File("binkd.log"));
  }
  EXPECT_EQ(kept, (std::vector<std::string>{"binkd.log.2.gz", "binkd.log-20261214", "binkd.log.1",
                                            "binkd.log"}));
  EXPECT_EQ(skipped, (std::vector<std::string>{"binkd.bak", "binkd.log.gz", "binkd.log.old"}));
  // A plain path is read whatever its name.
  EXPECT_EQ(FindLogFiles(dir.File("binkd.bak")).files.size(), 1u);
}

// --check lists, per pattern, the files read as the log and those skipped.
TEST(LogFiles, CheckListsTheFilesAPatternReadsAndSkips) {
  TempDir dir;
  for (const char* name : {"binkd.log.1", "binkd.bak", "binkd.log"}) {
    test::WriteFile(dir.File(name), "");
  }
  SetModified(dir.File("binkd.log.1"), test::LocalInstant(2026, 12, 15, 0, 0, 0));
  SetModified(dir.File("binkd.bak"), test::LocalInstant(2026, 12, 15, 1, 0, 0));
  SetModified(dir.File("binkd.log"), test::LocalInstant(2026, 12, 16, 0, 0, 0));
  test::WriteFile(dir.File("zelto.cfg"), "MAILER BINKD\nMAILERLOG " + dir.File("binkd*") + "\n");
  test::TestRun t(test::LocalInstant(2026, 12, 16, 15, 0, 0));
  RunProgram(t.run, {"zelto", "--config", dir.File("zelto.cfg"), "--check"});
  EXPECT_NE(t.ConsoleText().find("  gelesen: " + dir.File("binkd.log.1") +
                                 "\n  gelesen: " + dir.File("binkd.log") +
                                 "\n  uebergangen: " + dir.File("binkd.bak") +
                                 " (gehoert nicht zum Log " + dir.File("binkd.log") + ")\n"),
            std::string::npos)
      << t.ConsoleText();
}

// A FIFO that a pattern matches is refused without being opened: a writer
// waiting on it stays blocked.
TEST(LogFiles, AFifoIsNotOpenedItsWaitingWriterStaysBlocked) {
  TempDir dir;
  const std::string fifo = dir.File("binkd.log.1");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  test::WriteFile(dir.File("binkd.log"), "x\n");
  const pid_t writer = fork();
  if (writer == 0) {
    const int fd = open(fifo.c_str(), O_WRONLY);  // blocks until a reader opens it
    _exit(fd >= 0 ? 0 : 1);
  }
  ASSERT_GT(writer, 0);
  usleep(100 * 1000);
  const LogFileSet set = OpenLogFiles(dir.File("binkd.log*"));
  usleep(100 * 1000);
  EXPECT_EQ(waitpid(writer, nullptr, WNOHANG), 0) << "the FIFO's writer was released";
  ASSERT_EQ(set.refused.size(), 1u);
  EXPECT_EQ(set.refused[0].path, fifo);
  EXPECT_EQ(set.files.size(), 1u);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // lets the writer go
  waitpid(writer, nullptr, 0);
  close(reader);
}

// A set larger than the open-file limit is read whole: files beyond those
// held open are opened at their turn.
TEST(LogFiles, ASetLargerThanTheOpenFileLimitIsReadWhole) {
  TempDir dir;
  constexpr int kFiles = 300;
  std::time_t when = test::LocalInstant(2026, 12, 16, 0, 0, 0);
  for (int i = kFiles; i >= 1; --i) {
    const std::string name = dir.File("binkd.log." + std::to_string(i));
    test::WriteFile(name, Format(" 16 Dec 00:%02d:%02d [%d] line\n", i / 60, i % 60, i));
    SetModified(name, ++when);
  }
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  LogFileSet set = OpenLogFiles(dir.File("binkd.log*"));
  std::string all;
  bool opened = set.files.size() == kFiles;
  for (LogFile& file : set.files) {
    opened = OpenLogStream(file) && opened;
    if (file.stream) all += ReadAll(file);
    file.stream.reset();
  }
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(set.refused.empty());
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), kFiles);
  EXPECT_EQ(all.substr(0, 25), " 16 Dec 00:05:00 [300] li");
}

}  // namespace
}  // namespace zelto

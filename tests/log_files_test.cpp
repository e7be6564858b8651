// A MAILERLOG pattern: rotated and gzip-compressed files read as one log.
#include "frame/log_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <string>

#include "analysis/driver.h"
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

  LogFileSet set = OpenLogFiles(dir.File("binkd*"));
  ASSERT_EQ(set.files.size(), 2u);
  EXPECT_EQ(set.files[0].path, dir.File("binkd.2.gz"));
  EXPECT_EQ(set.files[1].path, dir.File("binkd"));
  ASSERT_EQ(set.refused.size(), 1u);
  EXPECT_EQ(set.refused[0].path, dir.File("binkd.fifo"));

  test::TestRun t(test::LocalInstant(2026, 12, 16, 15, 0, 0));
  t.run.settings.MAILER = kBinkd;
  t.run.settings.BINKDSTATISTIK = true;
  t.run.settings.MAILERLOG.push_back({dir.File("binkd*"), "X"});
  Statistics& statistics = t.run.statistics;
  AnalyseMailerLogs(t.run.settings, t.run.clock, " 16 Dec ", 2026, t.run.console, statistics);
  // The session that began in the compressed file ends in the plain one; the
  // failed incoming call follows. Bytes: 12359 sent, 54321 received.
  ASSERT_EQ(statistics.NodeStati.rows.size(), 1u);
  EXPECT_EQ(statistics.NodeStati.rows[0].sessions, 2);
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
}

TEST(LogFiles, GzipIsKnownByItsBytesAndAnEmptyPatternIsNoLog) {
  TempDir dir;
  WriteGzip(dir.File("plain-name.log"), "line one\nline two\n");
  LogFileSet set = OpenLogFiles(dir.File("plain-name.log"));
  ASSERT_EQ(set.files.size(), 1u);
  char buffer[64] = {};
  EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, set.files[0].stream.get()), 18u);
  EXPECT_EQ(std::string(buffer), "line one\nline two\n");

  EXPECT_FALSE(std::ferror(set.files[0].stream.get()));

  // A compressed file cut short (as one still being written) reads as an
  // error at its end, not as a clean end of file.
  std::string cut = test::ReadFile(dir.File("plain-name.log"));
  cut.resize(cut.size() - 8);
  test::WriteFile(dir.File("cut.gz"), cut);
  LogFileSet cutSet = OpenLogFiles(dir.File("cut.gz"));
  ASSERT_EQ(cutSet.files.size(), 1u);
  while (std::fread(buffer, 1, sizeof buffer, cutSet.files[0].stream.get()) > 0) {
  }
  EXPECT_TRUE(std::ferror(cutSet.files[0].stream.get()));

  EXPECT_TRUE(OpenLogFiles(dir.File("nothing*")).files.empty());
  EXPECT_TRUE(OpenLogFiles(dir.File("nothing*")).refused.empty());
  EXPECT_TRUE(OpenLogFiles(dir.File("missing.log")).refused.empty());
}

}  // namespace
}  // namespace zelto

// Files that another user planted where the program reads or writes (links,
// FIFOs, devices, left-overs of killed runs), and the owner of what it creates.
#include "frame/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run/run_sequence.h"
#include "test_support.h"

namespace zelto {
namespace {

TEST(Files, OnlyRegularFilesAreOpenedAndNothingBlocks) {
  test::TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  test::WriteFile(dir.File("plain"), "x");
  // With a writer at the other end an open would not even block: only the
  // kind of file keeps it from being read.
  const int writer = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  for (const std::string& path : {fifo, std::string("/dev/zero"), dir.path()}) {
    Status status;
    EXPECT_EQ(OpenFile(path, "r", &status), nullptr) << path;  // would block or never end
    EXPECT_EQ(status.Reason(), path == dir.path() ? "Is a directory" : "not a regular file");
  }
  EXPECT_NE(OpenFile(dir.File("plain"), "r"), nullptr);
  close(writer);
}

TEST(Files, TemporariesOfDeadRunsGoThoseOfLiveRunsAndUserFilesStay) {
  test::TempDir dir;
  const std::string own = TemporaryName(dir.path() + "/", 3);
  EXPECT_EQ(own.rfind(dir.path() + "/.zelto-" + std::to_string(getpid()) + "-", 0), 0u) << own;
  test::WriteFile(own, "live");
  // pid 1 runs, but not since this start time; a pid above the kernel's limit
  // never runs.
  const std::vector<std::string> dead = {".zelto-1-1-0.tmp", ".zelto-99999999-5-2.tmp"};
  const std::vector<std::string> kept = {"zelto.out.tmp", ".zelto-1-x.tmp", ".zelto-2-3-4.tmpx"};
  for (const auto& name : dead) test::WriteFile(dir.File(name), "dead");
  for (const auto& name : kept) test::WriteFile(dir.File(name), "user");
  RemoveStaleTemporaries(dir.path() + "/");
  EXPECT_TRUE(std::filesystem::exists(own));
  for (const auto& name : dead) EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.File(name))) << name;
}

// The atomic writer: a write that fails on a full disk leaves the old file
// and no temporary one; a taken name is data, and the pending file stays for
// the next name.
TEST(Files, AWholeFileIsWrittenCompleteOrNotAtAll) {
  test::TempDir dir;
  const std::string path = dir.File("state");
  test::WriteFile(path, "old\n");
  test::WithFileSizeLimit(4096, [&] {
    const Status status = WriteWholeFile(path, std::string(10000, 'x'));
    EXPECT_EQ(status.error, EFBIG) << status.Reason();
  });
  EXPECT_EQ(test::ReadFile(path), "old\n");
  EXPECT_EQ(test::DirectoryNames(dir.path()), std::set<std::string>{"state"});
  EXPECT_TRUE(WriteWholeFile(path, "new\n").ok());
  EXPECT_EQ(test::ReadFile(path), "new\n");

  PendingFile pending;
  ASSERT_TRUE(CreatePendingFileIn(dir.path() + "/", pending).ok());
  ASSERT_TRUE(WritePendingFile(pending, "mail").ok());
  const Status taken = PublishPendingFile(pending, path, PublishMode::kNoReplace);
  EXPECT_TRUE(NameTaken(taken)) << taken.Reason();
  EXPECT_EQ(test::ReadFile(path), "new\n");
  EXPECT_TRUE(PublishPendingFile(pending, dir.File("2.msg"), PublishMode::kNoReplace).ok());
  EXPECT_EQ(test::ReadFile(dir.File("2.msg")), "mail");
  EXPECT_EQ(test::DirectoryNames(dir.path()), (std::set<std::string>{"2.msg", "state"}));
}

TEST(Files, StartTimeIsField22OfProcStat) {
  // Fields 22 (start time) and 23 (virtual memory size) differ; the command
  // name holds blanks and a ")" of its own.
  const std::string stat =
      "4242 (a) b (c)) S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 "
      "987654 11141120 300 18446744073709551615";
  EXPECT_EQ(StartTimeOfProcStat(stat), 987654u);
  EXPECT_EQ(StartTimeOfProcStat("4242 (x) S 1 2"), 0u);
  EXPECT_EQ(StartTimeOfProcStat("no parenthesis"), 0u);
}

// A live run's pending file stays however its memory grows meanwhile; a file
// of a process that is gone, or of an earlier process with the same pid, goes.
TEST(Files, APendingFileOfALiveRunStaysWhileItsMemoryGrows) {
  test::TempDir dir;
  const std::string own = TemporaryName(dir.path() + "/", 5);
  test::WriteFile(own, "live");
  const long pid = static_cast<long>(getpid());
  // ".zelto-PID-START-5.tmp"
  const std::string stamp = own.substr(own.rfind(".zelto-") + 7);
  const unsigned long long start = std::stoull(stamp.substr(stamp.find('-') + 1));
  const std::string reused =
      ".zelto-" + std::to_string(pid) + "-" + std::to_string(start + 1) + "-0.tmp";
  test::WriteFile(dir.File(reused), "other process");
  const pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  const std::string gone =
      ".zelto-" + std::to_string(child) + "-" + std::to_string(start) + "-0.tmp";
  test::WriteFile(dir.File(gone), "dead");
  // 256 MiB more address space, none of it used.
  void* grown = mmap(nullptr, 256u << 20, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(grown, MAP_FAILED);
  RemoveStaleTemporaries(dir.path() + "/");
  munmap(grown, 256u << 20);
  EXPECT_TRUE(std::filesystem::exists(own));
  EXPECT_FALSE(std::filesystem::exists(dir.File(reused)));
  EXPECT_FALSE(std::filesystem::exists(dir.File(gone)));
}

// Run as root, every file that a run creates belongs to the owner and group
// of its directory (the mailer's user), so that a tosser running as that
// user can update and remove it.
TEST(Files, RunAsRootFilesBelongToTheOwnerOfTheirDirectory) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root";
  test::TempDir dir;
  constexpr uid_t kUser = 4321;
  constexpr gid_t kGroup = 4322;
  for (const std::string& sub : {std::string(), std::string("/in"), std::string("/net")}) {
    const std::string path = dir.path() + sub;
    if (!sub.empty()) {
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    }
    ASSERT_EQ(chown(path.c_str(), kUser, kGroup), 0);
  }
  test::WriteFile(dir.File("bink.log"),
                  "  16 Dec 10:00:10.00 BINK 'CONNECT 33600/ARQ/V34'\n"
                  "  16 Dec 10:00:50.00 BINK Received: 2/34K Sent: 1/1K Total: 3/35K CPS: 372\n"
                  "* 16 Dec 10:00:51.00 BINK Seconds: 95  Tariff: 1  Fee: 48  RFee: 0  System: "
                  "2:2474/1@fidonet\n");
  test::WriteFile(dir.File("zelto.cfg"), "MAILER BINK\nMAILERLOG " + dir.File("bink.log") +
                                             "\nINBOUNDDIR " + dir.File("in") + "\nNETMAILDIR " +
                                             dir.File("net") + "\nZELTOLOGFILE " +
                                             dir.File("zelto.log") +
                                             "\nECHOAREA STATISTIK @ 2:2448/9999\n"
                                             "ANNAME 2:2448/9999.1 # Point Sysop @ 2:2448/1.7\n");
  test::TestRun t(test::LocalInstant(2026, 12, 16, 14, 7, 33));
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());  // the report is written here
  const int exitCode = RunProgram(t.run, {"zelto", "--config", dir.File("zelto.cfg")});
  std::filesystem::current_path(home);
  ASSERT_EQ(exitCode, 13) << t.Stderr();
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file() || entry.path().filename() == "bink.log" ||
        entry.path().filename() == "zelto.cfg") {
      continue;
    }
    ++files;
    struct stat info {};
    ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kUser) << entry.path();
    EXPECT_EQ(info.st_gid, kGroup) << entry.path();
  }
  EXPECT_GE(files, 5);  // report, lock, run log, packet, message
}

}  // namespace
}  // namespace zelto

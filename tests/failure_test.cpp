#include "frame/failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "run/stages.h"
#include "test_support.h"

namespace zelto {
namespace {

TEST(Status, DoneOrFailedWithTheSystemsReasonOrItsOwn) {
  EXPECT_TRUE(Status{}.ok());
  EXPECT_EQ(Status{}.Reason(), "");
  EXPECT_FALSE(Failed(ENOSPC).ok());
  EXPECT_EQ(Failed(ENOSPC).Reason(), "No space left on device");
  EXPECT_EQ(Failed(EINVAL, "not a regular file").Reason(), "not a regular file");
  // An error number lost on the way is still a failure.
  EXPECT_EQ(Failed(0).error, EIO);
  errno = EACCES;
  EXPECT_EQ(FailedWithErrno().error, EACCES);
}

// Each channel is shown only where the failure has a text for it; the run
// log gets the fixed entry of its kind, with the name escaped.
TEST(ShowFailure, ShowsEachChannelItHas) {
  struct Case {
    Failure failure;
    const char* console;
    const char* log;
    const char* err;
  };
  const Case cases[] = {
      {{"Ich kann die Datei x nicht oeffnen !?!\n", RunLogEntry{RunLogKind::FileError, "/in/x"},
        "cannot create packet '/in/x'", "Permission denied"},
       "Ich kann die Datei x nicht oeffnen !?!\n",
       "! 15.12.26 04:08:53 Di - Dateifehler: /in/x\r\n",
       "zelto: cannot create packet '/in/x': Permission denied\n"},
      {{"", std::nullopt, "ECHOAREA without INBOUNDDIR", ""},
       "",
       "",
       "zelto: ECHOAREA without INBOUNDDIR\n"},
      {{"\n\nSpeicherfehler !", RunLogEntry{RunLogKind::Error, "Speicherfehler"}, "", ""},
       "\n\nSpeicherfehler !",
       "! 15.12.26 04:08:53 Di - Speicherfehler\r\n",
       ""},
      {{"", RunLogEntry{RunLogKind::MailerLogMissing, "a\nb"}, "", ""},
       "",
       ": 15.12.26 04:08:53 Di - Logfile: a\\nb nicht gefunden!\r\n",
       ""},
  };
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  for (const Case& c : cases) {
    test::TempDir dir;
    test::TestRun t(test::LocalInstant(2026, 12, 15, 4, 8, 53));
    t.run.settings.runLogEnabled = true;
    t.run.settings.ZELTOLOGFILE = dir.File("zelto.log");
    ShowFailure(ChannelsOf(t.run), c.failure);
    EXPECT_EQ(t.ConsoleText(), c.console);
    EXPECT_EQ(test::ReadFile(dir.File("zelto.log")), c.log);
    EXPECT_EQ(t.Stderr(), c.err);
  }
}

// Where standard output and standard error are one stream (a cron mail), the
// console text comes before the line that tells the reason.
TEST(ShowFailure, ConsoleTextComesBeforeTheStandardErrorLine) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* both = open_memstream(&buffer, &size);
  Console console{both, both, false, false};
  const Settings settings;
  const Clock clock;
  ShowFailure({console, settings, clock},
              {"Ich kann nicht !?!\n", std::nullopt, "cannot", "because"});
  std::fclose(both);
  EXPECT_EQ(std::string(buffer, size), "Ich kann nicht !?!\nzelto: cannot: because\n");
  std::free(buffer);
}

}  // namespace
}  // namespace zelto

// Helpers shared by the tests: a temporary directory per test, file I/O.
#pragma once

#include <sys/resource.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "run/run.h"

namespace zelto::test {

// A fresh directory under /tmp, removed with its contents on destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);  // "" when missing
bool Exists(const std::string& path);

// The instant of a local date and time in the TZ of the test process.
std::time_t LocalInstant(int year, int month, int day, int hour, int minute, int second);

// A run whose clock stands still at t and whose console writes into a
// memory buffer without escape sequences (see ConsoleText).
struct TestRun {
  explicit TestRun(std::time_t t);
  // Movable (the run holds its history store, which is not copyable); the
  // captured streams live apart, so that moving keeps them valid.
  TestRun(TestRun&&) = default;
  ~TestRun();
  std::string ConsoleText();
  std::string Stderr();  // the diagnostic lines written to standard error
  Run run;

 private:
  struct Streams {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* err = nullptr;
    char* errBuffer = nullptr;
    std::size_t errSize = 0;
  };
  std::unique_ptr<Streams> streams_ = std::make_unique<Streams>();
};

// Runs body with every write beyond limit bytes of a file failing, as on a
// full disk (SIGXFSZ ignored meanwhile).
void WithFileSizeLimit(rlim_t limit, const std::function<void()>& body);

// The names in a directory.
std::set<std::string> DirectoryNames(const std::string& path);

// The report the mail writers post, and the same as message text: every
// CR LF a lone CR, and one CR behind the tearline.
std::string MailReportFixture();
std::string MailReportAsBody();

// Sets the local time zone of the test process to Europe/Berlin, where the
// mail tests' instants and serials were worked out by hand.
struct BerlinTime {
  BerlinTime();
};

// A run at 15 Dec 2026 04:08:32 Berlin time (Unix time 1797304112, serial
// 6b20af30) with the fixture report, as written by the run and as file, and
// the run log in a fresh directory; the mail tests add their directory.
inline constexpr const char* kMailRunSerial = "6b20af30";
struct MailRun {
  MailRun();
  TempDir dir;
  BerlinTime zone;
  TestRun test{LocalInstant(2026, 12, 15, 4, 8, 32)};
  Run& run = test.run;
  bool posted = false;  // what the last write returned
};

}  // namespace zelto::test

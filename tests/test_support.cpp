/*
 * Gives tests isolated surroundings: temporary directories, whole-file reads and writes, a fixed
 * clock, and console output captured in memory. A mail run builds on these: its members set the
 * directory and time zone before the clock instant is computed, then its constructor body fills in
 * settings and the report file. Time zone, file size limit and signal handler are process-wide, so
 * they affect other code running in the same process.
 */
#include "test_support.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace zelto::test {

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so this must be a writable array.
  char pattern[] = "/tmp/zelto-test-XXXXXX";
  path_ = mkdtemp(pattern);
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

std::time_t LocalInstant(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out from TZ whether summer time applies.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TestRun::TestRun(std::time_t t) {
  run.clock.now = [t] { return t; };
  run.console.out = open_memstream(&streams_->buffer, &streams_->size);
  streams_->err = open_memstream(&streams_->errBuffer, &streams_->errSize);
  run.console.err = streams_->err;
  run.console.escapes = false;
  run.console.utf8 = false;
}

TestRun::~TestRun() {
  if (!streams_) return;  // moved away
  // Closing comes before freeing, because fclose still flushes into the buffer and may move it.
  std::fclose(run.console.out);
  std::free(streams_->buffer);
  std::fclose(streams_->err);
  std::free(streams_->errBuffer);
}

std::string TestRun::Stderr() {
  std::fflush(streams_->err);
  return std::string(streams_->errBuffer, streams_->errSize);
}

std::string TestRun::ConsoleText() {
  // The buffer pointer and size are current only after a flush.
  std::fflush(run.console.out);
  return std::string(streams_->buffer, streams_->size);
}

void WithFileSizeLimit(rlim_t limit, const std::function<void()>& body) {
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit limited = old;
  // Only the soft limit drops; keeping the hard limit lets an unprivileged process raise it again
  // afterwards.
  limited.rlim_cur = limit;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limited);
  body();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
}

std::set<std::string> DirectoryNames(const std::string& path) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.insert(entry.path().filename());
  return names;
}

std::string MailReportFixture() { return std::string(ZELTO_FIXTURES) + "/delivery/report.out"; }

std::string MailReportAsBody() {
  std::string body;
  for (char c : ReadFile(MailReportFixture())) {
    // Dropping each LF turns CR LF into a lone CR.
    if (c != '\n') body += c;
  }
  return body + "\r";
}

BerlinTime::BerlinTime() {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
}

MailRun::MailRun() {
  run.settings.ABSENDERNAME = "Hans Muster";
  run.settings.ZELTOLOGFILE = dir.File("run.log");
  run.settings.runLogEnabled = true;
  run.reportFileName = dir.File("zelto.out");
  run.reportText = ReadFile(MailReportFixture());
  WriteFile(run.reportFileName, run.reportText);
}

}  // namespace zelto::test

// Helpers shared by the tests: a temporary directory per test, file I/O.
#pragma once

#include <cstdio>
#include <ctime>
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
  ~TestRun();
  std::string ConsoleText();
  std::string Stderr();  // the diagnostic lines written to standard error
  Run run;

 private:
  char* buffer_ = nullptr;
  std::size_t size_ = 0;
  std::FILE* err_ = nullptr;
  char* errBuffer_ = nullptr;
  std::size_t errSize_ = 0;
};

}  // namespace zelto::test

// Small wrappers of SQLite's C API: a prepared statement that finalises
// itself, and the few calls the store makes. Every value from outside (a
// date, a node name) is bound to a statement, never put into SQL text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace zelto {

// A prepared statement, finalised when it goes.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool prepared() const { return statement_ != nullptr; }
  // Binds the value to parameter index (from 1); false when it failed.
  bool Bind(int index, std::int64_t value);
  bool BindReal(int index, double value);
  // A text or blob is copied, unless `copy` is false: then its bytes must
  // stay as they are until the statement has run (Step).
  bool BindText(int index, std::string_view text, bool copy = true);
  bool BindBlob(int index, std::string_view bytes, bool copy = true);
  // One step: true and *row = true while it yields rows, true and *row =
  // false when done, false when it failed.
  bool Step(bool* row = nullptr);
  // Makes the statement ready to run again with new values.
  void Reset();
  std::int64_t Integer(int column) const;
  double Real(int column) const;
  std::string Bytes(int column) const;
  // The bytes of a text or blob column without a copy, valid until the next
  // Step or Reset.
  std::string_view View(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Runs SQL without values (statements separated by ";"); false when it failed.
bool Execute(sqlite3* db, const std::string& sql);

// The first column of the first row the query gives; false when it failed or
// gave none.
bool QueryInteger(sqlite3* db, std::string_view sql, std::int64_t& value);

// SQLite's text for the connection's last error.
std::string ErrorText(sqlite3* db);

}  // namespace zelto

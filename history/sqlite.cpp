/*
 * Wraps SQLite's prepared statements and single commands so that failures come back as false, with
 * the reason left on the connection for ErrorText. A Statement is prepared on construction, bound
 * from index 1, stepped, read by column from 0, and finalized on destruction.
 */
#include "history/sqlite.h"

#include <sqlite3.h>

namespace zelto {

// A failed prepare leaves the handle null, so the error surfaces when the first bind or Step
// returns false.
Statement::Statement(sqlite3* db, std::string_view sql) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(statement_); }

bool Statement::Bind(int index, std::int64_t value) {
  return sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
}

bool Statement::BindReal(int index, double value) {
  return sqlite3_bind_double(statement_, index, value) == SQLITE_OK;
}

// Without a copy, the caller must keep the text alive and unchanged until the statement has run.
bool Statement::BindText(int index, std::string_view text, bool copy) {
  return sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                           copy ? SQLITE_TRANSIENT : SQLITE_STATIC) == SQLITE_OK;
}

bool Statement::BindBlob(int index, std::string_view bytes, bool copy) {
  return sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                           copy ? SQLITE_TRANSIENT : SQLITE_STATIC) == SQLITE_OK;
}

// The result tells success from failure; row tells a row from the end.
bool Statement::Step(bool* row) {
  if (statement_ == nullptr) return false;
  const int rc = sqlite3_step(statement_);
  if (row != nullptr) *row = rc == SQLITE_ROW;
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Bindings are cleared too, so every parameter must be bound again before the next run.
void Statement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::Integer(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double Statement::Real(int column) const { return sqlite3_column_double(statement_, column); }

std::string Statement::Bytes(int column) const { return std::string(View(column)); }

// The view is valid only until the next Step, Reset or destruction; Bytes copies it. NULL gives an
// empty view.
std::string_view Statement::View(int column) const {
  const void* bytes = sqlite3_column_blob(statement_, column);
  const int size = sqlite3_column_bytes(statement_, column);
  if (bytes == nullptr || size <= 0) return {};
  return {static_cast<const char*>(bytes), static_cast<std::size_t>(size)};
}

bool Execute(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool QueryInteger(sqlite3* db, std::string_view sql, std::int64_t& value) {
  Statement statement(db, sql);
  bool row = false;
  if (!statement.Step(&row) || !row) return false;
  value = statement.Integer(0);
  return true;
}

std::string ErrorText(sqlite3* db) { return db == nullptr ? "out of memory" : sqlite3_errmsg(db); }

}  // namespace zelto

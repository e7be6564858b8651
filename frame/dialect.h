// The mailer-log dialects that zelto reads, one row each: the name the
// MAILER setting takes and what the lines of that mailer's log look like.
//
// A new dialect is: a value of Dialect and its row in kDialects (in the
// same order), a reader in analysis/ with its case in the reader switch of
// analysis/driver.cpp (the compiler asks for that case). The MAILER reading,
// the dialect check of each log, --check and the fuzz targets read the table.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

namespace zelto {

enum class Dialect { kNoDialect, kCanta, kBink, kXenia, kBinkd };
using enum Dialect;

// Every dialect writes "M DD Mon HH:MM:SS" (the mailer's mark, a blank, the
// time stamp), where some may add hundredths ".hh", then a blank and the
// mailer's own tag: a word ("BINK", "CANT", "XEN") or, for binkd, the id of
// the process in brackets ("[1234]").
enum class LogTag { kNone, kWord, kProcessId };

struct DialectRow {
  Dialect dialect;
  std::string_view name;  // as MAILER writes it, and as messages name the dialect
  bool hundredths;        // the time stamp may end in ".hh"
  LogTag tagKind;
  std::string_view tag;  // the word, for LogTag::kWord
};

// In Dialect order. The MAILER value selects the first dialect whose name
// it abbreviates, so BINKD comes after BINK: "B" to "BINK" select BINK.
inline constexpr DialectRow kDialects[] = {
    {kNoDialect, "(keiner)", false, LogTag::kNone, ""},
    {kCanta, "CANTA", true, LogTag::kWord, "CANT"},
    {kBink, "BINK", true, LogTag::kWord, "BINK"},
    {kXenia, "XENIA", true, LogTag::kWord, "XEN"},
    {kBinkd, "BINKD", false, LogTag::kProcessId, ""},
};
inline constexpr std::size_t kDialectCount = std::size(kDialects);

constexpr bool DialectRowsInOrder() {
  for (std::size_t i = 0; i < kDialectCount; ++i) {
    if (static_cast<std::size_t>(kDialects[i].dialect) != i) return false;
  }
  return true;
}
static_assert(DialectRowsInOrder(), "kDialects is indexed by Dialect");

constexpr const DialectRow& RowOf(Dialect dialect) {
  return kDialects[static_cast<std::size_t>(dialect)];
}

constexpr std::string_view DialectName(Dialect dialect) { return RowOf(dialect).name; }

// The dialect that an (upper-case) MAILER value names, by the abbreviation
// rule above; false when it names none.
constexpr bool DialectOfMailerValue(std::string_view value, Dialect& dialect) {
  for (const DialectRow& row : kDialects) {
    if (row.dialect != kNoDialect && row.name.starts_with(value)) {
      dialect = row.dialect;
      return true;
    }
  }
  return false;
}

}  // namespace zelto

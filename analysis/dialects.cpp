#include "analysis/dialects.h"

#include <limits>

#include "analysis/log_years.h"
#include "frame/text.h"

namespace zelto {

TimeCode LineTime(std::string_view line) {
  // Two characters each (fewer at the end of a short line, none past it);
  // ReadNumber stops at the first non-digit.
  const auto field = [&](std::size_t from) {
    return from < line.size() ? line.substr(from, 2) : std::string_view();
  };
  const auto number = [&](std::size_t from) {
    const auto digit = [&](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    if (from + 2 <= line.size() && digit(from) && digit(from + 1)) {
      return 10 * (line[from] - '0') + (line[from + 1] - '0');  // as nearly always
    }
    return static_cast<int>(ReadNumber(field(from)));
  };
  const int hour = number(9);
  const int minute = number(12);
  return 10000 + 100 * hour + minute;
}

namespace {

// The tag is the word itself, alone or with a blank behind it.
bool IsTagWord(std::string_view tag, std::string_view word) {
  return tag.starts_with(word) && (tag.size() == word.size() || tag[word.size()] == ' ');
}

// "[pid]": the digits of a process id in brackets.
bool IsProcessId(std::string_view tag) {
  if (!tag.starts_with('[')) return false;
  const std::size_t close = tag.find(']');
  return close != std::string_view::npos && close > 1 &&
         tag.substr(1, close - 1).find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

Dialect LayoutOf(std::string_view line) {
  const auto digit = [&](std::size_t i) {
    return i < line.size() && line[i] >= '0' && line[i] <= '9';
  };
  if (line.size() < 20 || TimeStampMonth(line.data()) == 0) return kNoDialect;
  for (const std::size_t i : {std::size_t{9}, 10ul, 12ul, 13ul, 15ul, 16ul}) {
    if (!digit(i)) return kNoDialect;
  }
  if (line[11] != ':' || line[14] != ':') return kNoDialect;
  std::size_t at = 17;
  const bool hundredths = line[at] == '.' && digit(at + 1) && digit(at + 2);
  if (hundredths) at += 3;
  if (at >= line.size() || line[at] != ' ') return kNoDialect;
  const std::string_view tag = line.substr(at + 1);
  for (const DialectRow& row : kDialects) {
    if (hundredths && !row.hundredths) continue;
    if (row.tagKind == LogTag::kWord ? IsTagWord(tag, row.tag)
                                     : row.tagKind == LogTag::kProcessId && IsProcessId(tag)) {
      return row.dialect;
    }
  }
  return kNoDialect;
}

std::int64_t LogNumber(std::string_view text) {
  const std::int64_t n = ReadNumber(text);
  return n < 0 ? 0 : n;
}

}  // namespace zelto

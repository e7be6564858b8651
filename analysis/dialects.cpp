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
  if (line[at] == '.' && digit(at + 1) && digit(at + 2)) at += 3;
  if (at >= line.size() || line[at] != ' ') return kNoDialect;
  const std::string_view tag = line.substr(at + 1);
  const auto word = [&](std::string_view name) {
    return tag.starts_with(name) && (tag.size() == name.size() || tag[name.size()] == ' ');
  };
  if (word("BINK")) return kBink;
  if (word("CANT")) return kCanta;
  if (word("XEN")) return kXenia;
  if (at == 17 && tag.starts_with('[')) {
    const std::size_t close = tag.find(']');
    if (close != std::string_view::npos && close > 1 &&
        tag.substr(1, close - 1).find_first_not_of("0123456789") == std::string_view::npos) {
      return kBinkd;
    }
  }
  return kNoDialect;
}

std::int64_t LogNumber(std::string_view text) {
  const std::int64_t n = ReadNumber(text);
  return n < 0 ? 0 : n;
}

}  // namespace zelto

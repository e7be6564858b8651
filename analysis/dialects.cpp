#include "analysis/dialects.h"

#include <limits>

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

std::int64_t LogNumber(std::string_view text) {
  const std::int64_t n = ReadNumber(text);
  return n < 0 ? 0 : n;
}

}  // namespace zelto

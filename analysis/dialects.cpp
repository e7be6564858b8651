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
  const auto hour = static_cast<int>(ReadNumber(field(9)));
  const auto minute = static_cast<int>(ReadNumber(field(12)));
  return 10000 + 100 * hour + minute;
}

std::int64_t LogNumber(std::string_view text) {
  const std::int64_t n = ReadNumber(text);
  return n < 0 ? 0 : n;
}

}  // namespace zelto

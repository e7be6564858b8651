#include "analysis/dialects.h"

#include <limits>

#include "frame/text.h"

namespace zelto {

TimeCode LineTime(std::string_view line) {
  // Two characters each; ReadNumber stops at the first non-digit, and Mid
  // gives "" past the end of a short line, so nothing reads out of range.
  const auto hour = static_cast<int>(ReadNumber(Mid(line, 10, 2)));
  const auto minute = static_cast<int>(ReadNumber(Mid(line, 13, 2)));
  return 10000 + 100 * hour + minute;
}

std::int64_t LogNumber(std::string_view text) {
  const std::int64_t n = ReadNumber(text);
  return n < 0 ? 0 : n;
}

}  // namespace zelto

// The one seam through which every reading of the clock goes, so that tests
// can run stages, or the whole program, at a chosen instant.
#pragma once

#include <ctime>
#include <functional>

namespace zelto {

struct Clock {
  // Calendar time in seconds; the system clock unless a test sets it.
  std::function<std::time_t()> now = [] { return std::time(nullptr); };
};

// Local broken-down time of t.
std::tm LocalTime(std::time_t t);

}  // namespace zelto

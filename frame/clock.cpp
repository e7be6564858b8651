/*
 * Breaks time down with localtime_r, which fills the caller's own tm.
 */
#include "frame/clock.h"

namespace zelto {

std::tm LocalTime(std::time_t t) {
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace zelto

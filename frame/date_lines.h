// The dated texts of a run: the day filter (kind 1), the report's period line
// (2) and closing line (3), and the subject of posted messages (4). German
// weekday and month names, except in the day filter, which must match the
// English month abbreviation of the mailer logs.
#pragma once

#include <ctime>
#include <string>

#include "frame/clock.h"

namespace zelto {

// The text of the kind for the present moment; "" for an unknown kind.
std::string DateLineToday(const Clock& clock, int kind);

// The text of the kind for the moment exactly 86,400 seconds ago (kinds 1
// and 2; the others give "").
std::string DateLineYesterday(const Clock& clock, int kind);

// The text of the kind for instant t, with the today or the yesterday formats.
std::string DateLineAt(std::time_t t, int kind, bool yesterdayFormats);

// Replaces the first occurrence of every English weekday and month name by
// the German one, in table order.
std::string GermanizeNames(std::string text);

}  // namespace zelto

// The short figures of the report: byte counts as "b", "k" or "M" volume
// texts, the printed 79-character statistics row, the time online and the
// utilisation of the lines. Units are decimal (1k = 1,000, 1M = 1,000,000).
#pragma once

#include <cstdint>
#include <string>

#include "analysis/statistics.h"

namespace zelto {

// n right-aligned in width and "b" below 1,000; n / 1,000 and "k" below
// 1,000,000; otherwise the megabytes in single precision with one decimal and
// "M". The width is a minimum: a wider number widens the text.
std::string VolumeText(std::int64_t n, int width);

// The printed form of a row: name, grid, closing bar and the session count
// (positions 1-67 of RowText), then the received and the sent volume as
// width-5 volume texts: 79 characters. A count of four or more digits, or a
// volume of 1,000M or more, widens the row (the columns move right).
std::string ShortenRowVolumes(const StatRow& row);

struct OnlineTime {
  std::int64_t hours = 0;  // not limited to 24: the time of all lines is summed
  std::int64_t minutes = 0;
  std::int64_t seconds = 0;
};

// onlineSeconds split into hours, minutes and seconds.
OnlineTime SplitOnlineTime(std::int64_t onlineSeconds);

// "%3.2f%%" of onlineSeconds against lineCount whole days of 86,400 seconds:
// numerator and denominator in 64 bits, each taken to single precision, the
// quotient in double precision. No line at all gives "0.00%".
std::string UtilisationText(std::int64_t onlineSeconds, std::int64_t lineCount);

}  // namespace zelto

// The years of a mailer log. The time stamps of every dialect carry no year
// ("+ 13 Nov 12:00:00 ..."), so a log that is never rotated holds the same
// date once a year. Read in order, a time stamp whose month lies more than
// six below the month of the time stamp before it starts a new year: the log
// falls into stretches of one year each, and its newest stretch is the year
// in which the file was last written. A clock set back by hours or by a few
// months starts no new year; its lines count as the year they fall into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

// What a scan has seen of a log so far. Only the first bytes of each
// physical line (mark, blank, "DD Mon ") are looked at.
struct YearStretches {
  std::uint64_t scanned = 0;  // file offset of the next byte to see
  int month = 0;              // 1-12, of the last time-stamped line; 0 before the first
  std::string head;           // the start of a line whose time stamp lies beyond the bytes seen
  bool inHead = true;         // the bytes seen end within the first 9 bytes of a line
  std::vector<std::uint64_t> starts;  // file offsets of the lines that begin stretches 1, 2, ...
  // The day of the log's first time-stamped line (32 times the month plus
  // the day, as a day text's DayOrdinal), in stretch 0; -1 before it is seen.
  int firstOrdinal = -1;
};

// The month 1-12 of a line that begins with a time stamp: any mark, a blank,
// two digits, a blank, the English month abbreviation as the "C" locale
// writes it, a blank. 0 for any other line start (at least 9 bytes are read).
int TimeStampMonth(const char* lineStart);

// Sees the next bytes of the log, which follow the bytes of the calls before.
void ScanYearStretches(YearStretches& years, std::string_view bytes);

// Sees the next bytes of the log as ScanYearStretches does, but looks only
// at the lines from the last one in them that has a time stamp: the month
// then is that of the last time-stamped line, as after a full scan, while
// the year turns in the bytes passed over are not noted (and one may be noted
// where a full scan notes none). For the bytes before the first line that
// counts, when only the year turns behind that line matter. Until the log's
// first time-stamped line has been seen, the bytes are scanned in full.
void SkimYearStretches(YearStretches& years, std::string_view bytes);

// The stretch (from 0, the oldest) that holds the byte at the file offset.
std::size_t StretchAt(const YearStretches& years, std::uint64_t offset);

// The number of stretches of the bytes seen (1 for a log without a new year).
inline std::size_t StretchCount(const YearStretches& years) { return years.starts.size() + 1; }

}  // namespace zelto

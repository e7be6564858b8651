// The text forms of the report's figures: byte counts as "b", "k" or "M"
// volume texts, the printed 79-character row of a half-hour table and the
// utilisation of the lines. Units are decimal (1k = 1,000, 1M = 1,000,000).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "analysis/statistics.h"
#include "report/model.h"

namespace zelto {

// n right-aligned in width and "b" below 1,000; n / 1,000 and "k" below
// 1,000,000; otherwise the megabytes in single precision with one decimal and
// "M". The width is a minimum: a wider number widens the text.
std::string VolumeText(std::int64_t n, int width);

// The printed form of a row: name, grid of 48 half-hour cells and closing
// bar, the session count in 3 columns, then the received and the sent volume
// as width-5 volume texts: 79 characters. A count of four or more digits, or
// a volume of 1,000M or more, widens the row (the columns move right). An
// empty cell shows the bar of the hour scale under an even hour, else a
// blank; a node or line cell shows one or two-or-more sessions as a half or
// full block; an in/out cell shows i, I, o, O, x or X.
std::string GridRowText(const GridRow& row);

// GridRowText with the given marks in the cells (a period report's density
// symbols or call marks); a cell marked 0 is empty, as above.
std::string GridRowText(const GridRow& row, const std::array<char, kHalfHours>& marks);

// GridRowText of a statistics table's row.
std::string ShortenRowVolumes(const StatRow& row);

// A percentage as "%3.2f%%".
std::string PercentText(double percent);

// PercentText of UtilisationPercent.
std::string UtilisationText(std::int64_t onlineSeconds, std::int64_t lineCount);

}  // namespace zelto

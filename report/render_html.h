// The report as one self-contained HTML page for a node's web directory: the
// tables of the report as HTML tables, each node's and line's half-hour
// activity as a heat strip (calls in and out apart), the volumes per node as
// bars and, for a period, one bar per day, all as inline SVG with their
// figures in words and in tables beside them. No script, no file or address
// outside the page; it reads on a phone and prints.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/statistics.h"
#include "frame/language.h"
#include "report/output_view.h"

namespace zelto {

// The page of the view, UTF-8.
std::string RenderHtml(const OutputView& view);

// Text from outside (a node or line name, SYSOP, ORIGIN, a reason: a remote
// chooses its own name) as page text: control bytes as "?", code page 437
// to UTF-8, then &, <, >, " and ' as character references. Fit for element
// text and quoted attribute values, in HTML and in the SVG's XML alike.
std::string HtmlText(std::string_view cp437);

// The sessions begun in each half hour of a row, by who placed the call:
// the row's exact cell counts spread over the 48 cells.
struct CellCalls {
  std::int64_t in = 0;
  std::int64_t out = 0;
  bool operator==(const CellCalls&) const = default;
};
using DayCalls = std::array<CellCalls, kHalfHours>;
DayCalls CallsOf(const StatRow& row);

// The heat strip of one row: an SVG of two strips of 48 cells, the calls in
// above and the calls out below, each cell shaded by the density step its
// count reaches (`steps`: the fewest calls of each of the four steps), with
// its title, description and label naming the row and the figures. `name`
// is code page 437, as booked.
std::string HeatStripSvg(std::string_view name, const DayCalls& calls,
                         const std::array<std::int64_t, 4>& steps, Language language);

}  // namespace zelto

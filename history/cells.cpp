#include "history/cells.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

#include "frame/text.h"

namespace zelto {

namespace {

constexpr std::int64_t kCells = 48;
constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();

// Writes the number's digits at `at`; where they end.
char* AppendNumber(char* at, std::int64_t value) { return std::to_chars(at, at + 20, value).ptr; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') <= 9; }

// A reader of the packed text; JSON allows white space between its tokens,
// so a text that an SQL user rewrote with SQLite's json functions or by hand
// reads too.
struct Reader {
  const char* at;
  const char* end;

  void SkipBlanks() {
    while (at != end && IsBlank(*at)) ++at;
  }
  bool Take(char c) {
    if (at == end || *at != c) {
      SkipBlanks();
      if (at == end || *at != c) return false;
    }
    ++at;
    return true;
  }
  // A whole number, held at the limits of its type when too long. The
  // packed text as written holds digits alone: those are read at once.
  bool Number(std::int64_t& value) {
    const char* first = at;
    value = 0;
    while (at != end && IsDigit(*at) && at - first < 18) value = value * 10 + (*at++ - '0');
    if (at == first || (at != end && IsDigit(*at))) return LongOrSigned(first, value);
    return true;
  }
  // The rest: blanks or a minus sign before the digits, or more than 18 of
  // them.
  bool LongOrSigned(const char* first, std::int64_t& value) {
    at = first;
    const bool negative = Take('-');
    SkipBlanks();
    const char* digits = at;
    value = 0;
    for (; at != end && IsDigit(*at); ++at) {
      const int d = *at - '0';
      value = value <= (kMost - d) / 10 ? value * 10 + d : kMost;
    }
    if (negative) value = -value;
    return at != digits;
  }
  bool Cell(CellCount& cell) {
    std::int64_t number = -1;
    if (!Take('[') || !Number(number) || number < 0 || number >= kCells || !Take(',') ||
        !Number(cell.in) || !Take(',') || !Number(cell.out) || !Take(']')) {
      return false;
    }
    cell.cell = static_cast<std::uint8_t>(number);
    return true;
  }
};

// Puts cells that came out of order (a text written by hand) in cell order,
// summing a cell given twice.
void InCellOrder(std::vector<CellCount>& cells) {
  std::stable_sort(cells.begin(), cells.end(),
                   [](const CellCount& a, const CellCount& b) { return a.cell < b.cell; });
  std::size_t kept = 0;
  for (const CellCount& cell : cells) {
    if (kept > 0 && cells[kept - 1].cell == cell.cell) {
      cells[kept - 1].in = SaturatingAdd(cells[kept - 1].in, cell.in);
      cells[kept - 1].out = SaturatingAdd(cells[kept - 1].out, cell.out);
    } else {
      cells[kept++] = cell;
    }
  }
  cells.resize(kept);
}

}  // namespace

std::string PackCells(const std::vector<CellCount>& cells) {
  // At most 48 bytes a cell: a comma, two brackets, two commas, the cell's
  // up to 3 digits and the two counts of up to 20 characters each.
  std::string text(2 + cells.size() * 48, '\0');
  char* at = text.data();
  *at++ = '[';
  for (const CellCount& cell : cells) {
    if (at[-1] == ']') *at++ = ',';
    *at++ = '[';
    at = AppendNumber(at, cell.cell);
    *at++ = ',';
    at = AppendNumber(at, cell.in);
    *at++ = ',';
    at = AppendNumber(at, cell.out);
    *at++ = ']';
  }
  *at++ = ']';
  text.resize(static_cast<std::size_t>(at - text.data()));
  return text;
}

bool UnpackCells(std::string_view text, std::vector<CellCount>& cells) {
  cells.clear();
  Reader reader{text.data(), text.data() + text.size()};
  if (!reader.Take('[')) return false;
  bool ordered = true;
  if (!reader.Take(']')) {
    do {
      CellCount cell;
      if (!reader.Cell(cell)) return false;
      ordered = ordered && (cells.empty() || cells.back().cell < cell.cell);
      cells.push_back(cell);
    } while (reader.Take(','));
    if (!reader.Take(']')) return false;
  }
  reader.SkipBlanks();
  if (reader.at != reader.end) return false;
  if (!ordered) InCellOrder(cells);
  return true;
}

}  // namespace zelto

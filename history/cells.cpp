#include "history/cells.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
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

int HexDigit(char c);
void AppendUtf8(std::string& text, unsigned code);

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
    const char* last = end - at > 18 ? at + 18 : end;
    value = 0;
    for (; at != last && IsDigit(*at); ++at) value = value * 10 + (*at - '0');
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
  // A JSON string, its escapes undone, into `text`. Bytes beyond ASCII
  // are taken as they are: a booked name holds the log's bytes.
  bool String(std::string& text) {
    text.clear();
    if (!Take('"')) return false;
    for (;;) {
      // Up to the closing quote, or the first escape before it.
      const void* quote = std::memchr(at, '"', static_cast<std::size_t>(end - at));
      if (quote == nullptr) return false;
      const char* stop = static_cast<const char*>(quote);
      const void* escape = std::memchr(at, '\\', static_cast<std::size_t>(stop - at));
      if (escape != nullptr) stop = static_cast<const char*>(escape);
      text.append(at, static_cast<std::size_t>(stop - at));
      at = stop + 1;
      if (*stop == '"') return true;
      if (!Escape(text)) return false;
    }
  }
  bool Escape(std::string& text) {
    if (at == end) return false;
    const char c = *at++;
    const char* const plain = "\"\\/bfnrt";
    const char* const meant = "\"\\/\b\f\n\r\t";
    for (int i = 0; plain[i] != 0; ++i) {
      if (c == plain[i]) {
        text += meant[i];
        return true;
      }
    }
    unsigned code = 0;
    for (int i = 0; c == 'u' && i < 4; ++i, ++at) {
      const int digit = at == end ? -1 : HexDigit(*at);
      if (digit < 0) return false;
      code = code * 16 + static_cast<unsigned>(digit);
    }
    if (c != 'u') return false;
    AppendUtf8(text, code);
    return true;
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

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character of a JSON escape by its four hex digits, as UTF-8 (a name
// that an SQL user wrote with such escapes).
void AppendUtf8(std::string& text, unsigned code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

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

// The cells of a row, "[...]", read from where the reader stands.
bool ReadCells(Reader& reader, std::vector<CellCount>& cells) {
  cells.clear();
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
  if (!ordered) InCellOrder(cells);
  return true;
}

// Passes over the cells of a row, "[...]", to its closing bracket: a
// reader of the sums alone leaves them as they are.
bool SkipCells(Reader& reader, std::vector<CellCount>& cells) {
  cells.clear();
  if (!reader.Take('[')) return false;
  for (int depth = 1; depth > 0; ++reader.at) {
    if (reader.at == reader.end) return false;
    depth += *reader.at == '[' ? 1 : *reader.at == ']' ? -1 : 0;
  }
  return true;
}

// Appends the name as a JSON string: a quote, a backslash and the control
// characters escaped, as SQLite's json functions escape them.
void AppendName(std::string& text, std::string_view name) {
  text += '"';
  for (const char c : name) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      text += escape;
    } else {
      text += c;
    }
  }
  text += '"';
}

// A packed row up to its cells.
void BeginPackedRow(std::string& text, std::string_view name, const std::int64_t (&figures)[5]) {
  if (text.size() > 1) text += ',';
  text += '[';
  AppendName(text, name);
  char digits[24];
  for (const std::int64_t figure : figures) {
    text += ',';
    text.append(digits, AppendNumber(digits, figure));
  }
  text += ',';
}

}  // namespace

std::string PackCells(const std::vector<CellCount>& cells) {
  std::string text;
  AppendCells(text, cells);
  return text;
}

void AppendCells(std::string& text, const std::vector<CellCount>& cells) {
  // At most 48 bytes a cell: a comma, two brackets, two commas, the cell's
  // up to 3 digits and the two counts of up to 20 characters each.
  const std::size_t begin = text.size();
  text.resize(begin + 2 + cells.size() * 48);
  char* at = text.data() + begin;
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
}

bool UnpackCells(std::string_view text, std::vector<CellCount>& cells) {
  Reader reader{text.data(), text.data() + text.size()};
  if (!ReadCells(reader, cells)) return false;
  reader.SkipBlanks();
  return reader.at == reader.end;
}

void AppendPackedRow(std::string& text, std::string_view name, const std::int64_t (&figures)[5],
                     std::string_view cells) {
  BeginPackedRow(text, name, figures);
  text += cells;
  text += ']';
}

void AppendPackedRow(std::string& text, std::string_view name, const std::int64_t (&figures)[5],
                     const std::vector<CellCount>& cells) {
  BeginPackedRow(text, name, figures);
  AppendCells(text, cells);
  text += ']';
}

PackedRows ReadPackedRows(std::string_view text, bool cells) {
  return {text.data(), text.data() + text.size(), cells};
}

bool NextPackedRow(PackedRows& rows, PackedRow& row) {
  if (rows.damaged) return false;
  Reader reader{rows.at, rows.end};
  bool more = true;
  if (!rows.begun) {
    rows.begun = true;
    rows.damaged = !reader.Take('[');
    more = !rows.damaged && !reader.Take(']');
  } else {
    more = reader.Take(',');
    rows.damaged = !more && !reader.Take(']');
  }
  if (!more || rows.damaged) {
    reader.SkipBlanks();
    rows.damaged = rows.damaged || reader.at != reader.end;
    rows.at = reader.at;
    return false;
  }
  std::int64_t* const figures[] = {&row.sessions, &row.sessionsIn, &row.sessionsOut, &row.received,
                                   &row.sent};
  bool read = reader.Take('[') && reader.String(row.name);
  for (std::int64_t* figure : figures) read = read && reader.Take(',') && reader.Number(*figure);
  read = read && reader.Take(',') &&
         (rows.cells ? ReadCells(reader, row.cells) : SkipCells(reader, row.cells)) &&
         reader.Take(']');
  rows.at = reader.at;
  rows.damaged = !read;
  return read;
}

}  // namespace zelto

/*
 * Converts, searches, cuts and cleans byte strings without keeping state between calls. PosOf
 * compares exact bytes, while the keyword searches go through KeywordAt and also accept lower-case
 * letters in the text. PosOf and PosOfKeyword count from 1, as Mid does, but RFindKeyword counts
 * from 0. Ranges outside the text and overflowing numbers are clamped rather than reported.
 */
#include "frame/text.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

namespace zelto {

namespace {

using Converter = std::unique_ptr<void, int (*)(iconv_t)>;

// iconv_open reports failure as -1, not as null. Turning that into null lets callers test the
// pointer and keeps iconv_close from being called on it.
Converter OpenConverter(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd, iconv_close);
}

// The bytes of the UTF-8 character that begins with lead, by its lead byte.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  return lead >= 0xC0 ? 2 : 1;
}

}  // namespace

bool IsUtf8(std::string_view text) {
  const Converter cd = OpenConverter("UTF-32LE", "UTF-8");
  if (!cd) return false;
  char* in = const_cast<char*>(text.data());
  std::size_t inLeft = text.size();
  char buffer[1024];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    // E2BIG only says that the buffer is full. The converted characters are not needed, so the
    // next pass overwrites them and goes on from where in now stands.
    if (iconv(cd.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1) &&
        errno != E2BIG) {
      return false;  // EILSEQ, or EINVAL for a character cut short at the end
    }
  }
  return true;
}

bool Utf8ToCp437(std::string& text, bool& replaced) {
  const Converter cd = OpenConverter("CP437", "UTF-8");
  if (!cd) return false;
  // Every character takes at least one byte of UTF-8 and gives one of code
  // page 437: the result fits into the length of the text.
  std::string result(text.size(), '\0');
  char* in = text.data();
  std::size_t inLeft = text.size();
  char* out = result.data();
  std::size_t outLeft = result.size();
  while (inLeft > 0) {
    // On failure iconv leaves in at the character it could not convert, with everything before it
    // already written. That character is stepped over and the loop resumes behind it: the euro
    // sign, three bytes in UTF-8, becomes a single "?". The step is capped at inLeft for a text
    // that ends inside a character.
    if (iconv(cd.get(), &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1)) break;
    // EILSEQ: no form in code page 437, or no UTF-8; EINVAL: cut short.
    const std::size_t skip = std::min(Utf8Length(static_cast<unsigned char>(*in)), inLeft);
    in += skip;
    inLeft -= skip;
    *out++ = '?';
    --outLeft;
    // Set to true but not cleared here, so the caller has to start it as false.
    replaced = true;
  }
  result.resize(static_cast<std::size_t>(out - result.data()));
  text = std::move(result);
  return true;
}

void TrimLeft(std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsWhite(static_cast<unsigned char>(text[i]))) ++i;
  text.erase(0, i);
}

void TrimRight(std::string& text) {
  std::size_t n = text.size();
  while (n > 0 && IsWhite(static_cast<unsigned char>(text[n - 1]))) --n;
  text.resize(n);
}

void Trim(std::string& text) {
  TrimLeft(text);
  TrimRight(text);
}

int PosOf(std::string_view text, std::string_view search) {
  const std::size_t m = search.size();
  if (m == 0) return 1;
  if (m > text.size()) return 0;
  const char* t = text.data();
  const char* s = search.data();
  // A single byte needs its own path, because the loop below reads s[1] and compares m - 2 further
  // bytes.
  if (m == 1) {
    const void* p = std::memchr(t, s[0], text.size());
    return p ? static_cast<int>(static_cast<const char*>(p) - t) + 1 : 0;
  }
  // The first two bytes are compared in place: the dialect keywords begin
  // with a blank and would otherwise be compared in full at every blank.
  const std::size_t last = text.size() - m;
  for (std::size_t i = 0; i <= last; ++i) {
    if (t[i] == s[0] && t[i + 1] == s[1] && std::memcmp(t + i + 2, s + 2, m - 2) == 0) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool Contains(std::string_view text, std::string_view search) { return PosOf(text, search) > 0; }

namespace {

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The byte of the keyword that memchr looks for: one that is not a letter
// (a letter comes in two cases), preferably neither a blank nor a digit,
// which fill log lines; -1 for a keyword of letters only.
int AnchorOf(std::string_view keyword) {
  int best = -1;
  int bestRank = 3;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const auto c = static_cast<unsigned char>(keyword[i]);
    if (IsLetter(c)) continue;
    // The lower rank wins and a tie keeps the earlier byte. In "RING 1:" the blank has rank 2 and
    // gives way to "1" with rank 1; the colon, also 1, does not replace it.
    const int rank = c == ' ' ? 2 : (c >= '0' && c <= '9') || c == ':' ? 1 : 0;
    if (rank < bestRank) {
      best = static_cast<int>(i);
      bestRank = rank;
    }
  }
  return best;
}

}  // namespace

int PosOfKeyword(std::string_view text, std::string_view keyword) {
  const std::size_t m = keyword.size();
  if (m == 0) return 1;
  if (m > text.size()) return 0;
  const std::size_t last = text.size() - m;  // the last possible start
  const int anchor = AnchorOf(keyword);
  if (anchor < 0) {
    for (std::size_t i = 0; i <= last; ++i) {
      if (KeywordAt(text.data() + i, keyword)) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  const auto offset = static_cast<std::size_t>(anchor);
  std::size_t i = 0;
  while (i <= last) {
    // The range covers just the anchor places of the starts i to last, so KeywordAt does not read
    // past the text. With the keyword "AB:" the offset is 2, and a colon found at index 7 means a
    // start at 5.
    const void* hit = std::memchr(text.data() + i + offset, keyword[offset], last - i + 1);
    if (hit == nullptr) return 0;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) - offset;
    if (KeywordAt(text.data() + i, keyword)) return static_cast<int>(i) + 1;
    ++i;
  }
  return 0;
}

bool HasKeyword(std::string_view text, std::string_view keyword) {
  return PosOfKeyword(text, keyword) > 0;
}

std::size_t RFindKeyword(std::string_view text, std::string_view keyword) {
  if (keyword.size() > text.size()) return std::string_view::npos;
  // Begins one above the last possible start, because i-- lowers it before the body runs. An empty
  // keyword is found at text.size().
  for (std::size_t i = text.size() - keyword.size() + 1; i-- > 0;) {
    if (KeywordAt(text.data() + i, keyword)) return i;
  }
  return std::string_view::npos;
}

std::string Mid(std::string_view source, int start, int count) {
  const std::int64_t length = static_cast<std::int64_t>(source.size());
  std::int64_t from = start < 1 ? 1 : start;
  if (from > length) return {};
  std::int64_t n = count;
  // Mid("ABCDE", 4, 5) would end at 8, past the length of 5, so n becomes 2 and the result is
  // "DE". In 64 bits the sum cannot overflow, even for the largest int count.
  if (from + n - 1 > length || n <= 0) n = length - from + 1;
  return std::string(
      source.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(n)));
}

std::string Left(std::string_view source, int count) {
  // Compared as an unsigned quantity: a negative count takes the whole text.
  const auto n = static_cast<std::uint32_t>(count);
  if (n >= source.size()) return std::string(source);
  return std::string(source.substr(0, n));
}

// Replaces byte for byte, so the length stays the same and a position found in an upper-cased copy
// also holds in the original.
void UpperCase(std::string& text) {
  for (char& ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'a' && c <= 'z')
      ch = static_cast<char>(c - 32);
    else if (c == 132)
      ch = static_cast<char>(142);
    else if (c == 148)
      ch = static_cast<char>(153);
    else if (c == 129)
      ch = static_cast<char>(154);
  }
}

std::string UpperCased(std::string_view text) {
  std::string copy(text);
  UpperCase(copy);
  return copy;
}

void LowerCase(std::string& text) {
  for (char& ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 'A' && c <= 'Z')
      ch = static_cast<char>(c + 32);
    else if (c == 142)
      ch = static_cast<char>(132);
    else if (c == 153)
      ch = static_cast<char>(148);
    else if (c == 154)
      ch = static_cast<char>(129);
  }
}

void AddTrailingSlash(std::string& text) {
  // An empty text becomes "/", the root directory, so a caller for whom empty means unset has to
  // test for that first.
  if (text.empty() || text.back() != '/') text += '/';
}

std::int64_t ReadNumber(std::string_view text) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::size_t i = 0;
  while (i < text.size() && IsWhite(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // The limit is tested before multiplying, so the product cannot overflow. Once at kMax the
    // value stays there for every further digit; after a minus sign the result is then -kMax, one
    // above the smallest value.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) {
    // A sum overflows only when both signs agree, so the sign of b alone tells which limit was
    // passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max()
                 : std::numeric_limits<std::int64_t>::min();
  }
  return sum;
}

std::int64_t SaturatingMultiply(std::int64_t a, std::int64_t b) {
  std::int64_t product;
  if (__builtin_mul_overflow(a, b, &product)) {
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
  }
  return product;
}

std::string Repeat(std::string_view piece, int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(piece.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The first pass only measures and uses up its argument list, so it gets a copy and the second
  // pass reads the original. There, size() + 1 lets vsnprintf put its closing NUL on the string's
  // own terminator. A format error gives "".
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
  va_end(args);
  return out;
}

std::string EscapeControlBytes(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b != 127) {
      shown += c;
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else if (c == '\t') {
      shown += "\\t";
    } else {
      shown += Format("\\x%02x", b);
    }
  }
  return shown;
}

}  // namespace zelto

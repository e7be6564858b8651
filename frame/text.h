// Text helpers: the cutting tools for configuration lines, mailer-log lines
// and message fields. Texts are bytes in code page 437. Positions are 1-based
// and 0 means "not found"; the clamping of Mid and Left is relied on by callers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelto {

// Blank, tab, LF, VT, FF and CR; no byte of 128 or above.
inline bool IsWhite(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

void TrimLeft(std::string& text);
void TrimRight(std::string& text);
void Trim(std::string& text);

// 1-based position of the first occurrence of search in text, 0 when absent;
// an empty search text is found at 1.
int PosOf(std::string_view text, std::string_view search);

// True when search occurs in text (PosOf greater than 0).
bool Contains(std::string_view text, std::string_view search);

// Keywords in mailer-log lines, matched as if the line had been upper-cased
// with UpperCase first, without copying it: the keyword is ASCII text without
// lower-case letters, and since UpperCase makes an ASCII byte only out of a-z,
// a byte of the line matches a byte of the keyword exactly when it equals it
// or is its lower-case letter. PosOfKeyword is 1-based, 0 when absent.
int PosOfKeyword(std::string_view text, std::string_view keyword);
bool HasKeyword(std::string_view text, std::string_view keyword);

// Whether the keyword stands at p (which has room for it).
inline bool KeywordAt(const char* p, std::string_view keyword) {
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (p[i] != keyword[i] &&
        !(c >= 'a' && c <= 'z' && c - 32 == static_cast<unsigned char>(keyword[i])))
      return false;
  }
  return true;
}

// Inline: the dialect readers test a few keywords at fixed places of every
// line of the analysed day.
inline bool StartsWithKeyword(std::string_view text, std::string_view keyword) {
  return text.size() >= keyword.size() && KeywordAt(text.data(), keyword);
}
// The 0-based start of the last occurrence; npos when absent.
std::size_t RFindKeyword(std::string_view text, std::string_view keyword);

// count characters from start; a count reaching past the end, zero or
// negative takes the rest of the text; a start past the end gives "".
std::string Mid(std::string_view source, int start, int count);

// The first count characters; a count above the length or negative takes the
// whole text (callers pass "separator position - 1", which is -1 when absent).
std::string Left(std::string_view source, int count);

// a-z and the umlauts ae, oe, ue of code page 437 (132, 148, 129).
void UpperCase(std::string& text);
std::string UpperCased(std::string_view text);
void LowerCase(std::string& text);

// Appends the path separator ("/" here) unless the text already ends in one.
void AddTrailingSlash(std::string& text);

// The standard library's decimal conversion (leading white space, optional
// sign, digits up to the first non-digit; none gives 0), except that an
// absurdly long digit string saturates instead of overflowing.
std::int64_t ReadNumber(std::string_view text);

// a + b and a * b, held at the limits of the type instead of wrapping.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t SaturatingMultiply(std::int64_t a, std::int64_t b);

// A name (a path, a text from outside) as it may be shown or logged: every
// byte below 32 and DEL as an escape (backslash and n, r or t for the line
// ends and the tab, else "\x1b" style), so that no name can start a line of its own or steer a
// terminal.
std::string EscapeControlBytes(std::string_view name);

// count copies of piece; none for a count of zero or below.
std::string Repeat(std::string_view piece, int count);

// Whether text is well-formed UTF-8 (no overlong form, no surrogate, nothing
// above U+10FFFF), as the C library's converter judges it.
bool IsUtf8(std::string_view text);

// Converts UTF-8 text to code page 437 through the C library's converter: a
// character that code page 437 lacks, or a byte that is no UTF-8, becomes
// "?" and sets replaced. False, the text left as it was, when the system has
// no such converter (errno says why).
bool Utf8ToCp437(std::string& text, bool& replaced);

// printf into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace zelto

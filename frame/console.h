// Console output: plain text on standard output, PC colours as ANSI escape
// sequences, code page 437 shown as UTF-8 where the terminal wants that and
// as plain ASCII everywhere else (cron sets no locale).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "frame/language.h"

namespace zelto {

struct Console {
  std::FILE* out = stdout;  // none: a console without a screen (--check shows its findings alone)
  std::FILE* err = stderr;  // the "zelto: WHAT: REASON" lines of errors and warnings
  bool escapes = true;      // colour, cursor and clearing sequences are written
  bool utf8 = false;        // code page 437 bytes are shown as UTF-8, else as ASCII
  // The language of the console texts: the configured REPORTLANGUAGE once
  // the configuration is read, the locale's before.
  Language language = Language::kGerman;
};

// The console for this process: escapes only on a terminal without NO_COLOR
// and with a TERM other than "dumb"; UTF-8 when the locale's codeset is UTF-8.
Console DetectConsole();

// One line on standard error for cron and the sysop: "zelto: WHAT: REASON",
// or "zelto: WHAT" when there is no reason (reason: the system's error text
// where there is one).
void Diagnose(Console& console, std::string_view what, std::string_view reason = {});

// Prints text (code page 437) converted to UTF-8 or to ASCII.
void Print(Console& console, std::string_view text);

// Code page 437 text converted to UTF-8 (bytes below 128 unchanged).
std::string Cp437ToUtf8(std::string_view text);

// Code page 437 text in ASCII (bytes below 128 unchanged): box lines as
// "-", "|", "+" ("=" for double lines), blocks and shades as "#", umlauts
// as "ae", "oe", "ue", sharp s as "ss", other letters without accents.
std::string Cp437ToAscii(std::string_view text);

// Writes "\033[i;f;bm" for PC colour numbers (foreground 0-15, background 0-7).
void SetColor(Console& console, int foreground, int background);
// Writes "\033[row;columnH" (both 1-based).
void MoveCursor(Console& console, int row, int column);
void ClearScreen(Console& console);

// count copies of c; counts above 1024 give 1024, zero or below give "".
std::string RepeatChar(int count, char c);
std::string Blanks(int count);

}  // namespace zelto

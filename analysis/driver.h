// Reading the mailer logs of the MAILERLOG list: the lines of the analysed
// day, prepared, go to the reader of the configured dialect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "analysis/statistics.h"
#include "frame/clock.h"
#include "frame/console.h"
#include "frame/settings.h"

namespace zelto {

// Makes the line rows of every MAILERLOG entry and follows every session in
// the lines that hold dayFilter (the analysed day) of the analysed year into
// the statistics and run totals, noting what each log gave in
// statistics.logs. A log that cannot be opened is shown, written to the run
// log and named with its reason on standard error. False (an error on
// standard error) when a read error broke off a log or no log could be read:
// the run cannot report the day.
bool AnalyseMailerLogs(const Settings& settings, const Clock& clock, std::string_view dayFilter,
                       int year, Console& console, Statistics& statistics);

// Receives each prepared line of a log, in file order, with the file offset
// of the piece that it was cut from.
using LineHandler = std::function<void(std::string& line, std::uint64_t offset)>;

// Sees every byte of a log once, in file order, each before any piece that
// holds it is handed on.
using BytesObserver = std::function<void(std::string_view bytes)>;

// Prepares one piece of a log line as read: ends it at its first NUL byte,
// removes trailing white space, and, when it then contains the day filter
// (case-sensitive), upper-cases it into `line` and returns true.
bool PreparePiece(std::string_view piece, std::string_view dayFilter, std::string& line);

// Hands the first piece of every log line that PreparePiece accepts to
// handle, in file order. A line is read in pieces of at most 1023 bytes (as a
// 1024-byte line buffer does); the rest of a longer line is dropped, since
// what the mailer writes itself fits the first piece, and anything beyond it
// is text of a remote system that could otherwise pose as lines of its own. Reads in blocks of
// blockSize bytes with fixed memory and skips, by a substring search over the
// block, all pieces that cannot hold the filter; reads up to the end of file
// that it sees (a log may be growing meanwhile) or the first read error.
void ReadLogPieces(std::FILE* file, std::string_view dayFilter, const LineHandler& handle,
                   std::size_t blockSize = std::size_t{1} << 20, const BytesObserver& observe = {});

// The same result, piece by piece with a 1024-byte line buffer: the plain
// reading that ReadLogPieces must equal.
void ReadLogPiecesByLine(std::FILE* file, std::string_view dayFilter, const LineHandler& handle);

}  // namespace zelto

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
// the lines that hold dayFilter (the analysed day, " 15 Dec ") of the
// analysed year into the statistics and run totals, noting what each log gave
// in statistics.logs. A session belongs to the day it began: behind the day's
// lines, those stamped nextDayFilter (" 16 Dec ") are read as long as a
// session begun on the day is open, up to the end of that day at the latest;
// a session without its end by then, or at the end of the logs (still open
// at the run's moment), is not counted, with a notice. A log that cannot be
// opened is shown, written to the run log and named with its reason on
// standard error. False (an error on standard error) when a read error broke
// off a log or no log could be read: the run cannot report the day.
bool AnalyseMailerLogs(const Settings& settings, const Clock& clock, std::string_view dayFilter,
                       int year, Console& console, Statistics& statistics);

// Receives each prepared line of a log, in file order, with the file offset
// of the piece that it was cut from: a view into the reader's buffer, valid
// during the call.
using LineHandler = std::function<void(std::string_view line, std::uint64_t offset)>;

// Sees every byte of a log once, in file order, each before any piece that
// holds it is handed on: the bytes of each block read, before the first
// piece in the block is handed on (piecesFollow true), or once the block has
// been searched in vain (false).
using BytesObserver = std::function<void(std::string_view bytes, bool piecesFollow)>;

// A piece of a log line as read, ended at its first NUL byte and without
// trailing white space: the line that the dialect readers get, its case as
// in the log (they match their keywords without regard to case).
std::string_view CutPiece(std::string_view piece);

// Cuts a piece (CutPiece) into `line` and tells whether it then contains the
// day filter (case-sensitive: the month is matched as "Dec", not "DEC").
bool PreparePiece(std::string_view piece, std::string_view dayFilter, std::string_view& line);

// Hands the first piece of every log line that PreparePiece accepts to
// handle, in file order; a piece cut from a longer line (1023 bytes without a
// line end or a NUL byte) is handed whole, its trailing blanks included, so
// that its reader can tell that the line goes on behind it. A line is read in pieces of at most
// 1023 bytes (as a 1024-byte line buffer does); the rest of a longer line is dropped, since what
// the mailer writes itself fits the first piece, and anything beyond it is text of a remote system
// that could otherwise pose as lines of its own. Reads in blocks of blockSize bytes with fixed
// memory and skips, by a substring search over the block, all pieces that cannot hold the filter;
// reads up to the end of file that it sees (a log may be growing meanwhile) or the first read
// error. The stream must be fresh: a stream on a file is switched to unbuffered reading.
void ReadLogPieces(std::FILE* file, std::string_view dayFilter, const LineHandler& handle,
                   std::size_t blockSize = std::size_t{256} << 10,
                   const BytesObserver& observe = {});

// The same result, piece by piece with a 1024-byte line buffer: the plain
// reading that ReadLogPieces must equal.
void ReadLogPiecesByLine(std::FILE* file, std::string_view dayFilter, const LineHandler& handle);

// Receives a piece as LineHandler does, and whether it holds the day filter.
using FollowingLineHandler =
    std::function<void(std::string_view line, std::uint64_t offset, bool dayLine)>;

// ReadLogPieces (blockSize 0: ReadLogPiecesByLine) that also hands on the
// first piece of every other line while following() is true, as the log
// analysis does behind the last line of the day while a session is open.
void ReadLogPiecesFollowing(std::FILE* file, std::string_view dayFilter,
                            const FollowingLineHandler& handle,
                            const std::function<bool()>& following, std::size_t blockSize);

}  // namespace zelto

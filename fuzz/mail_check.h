// Well-formedness of what a run hands to other programs: the report file, a
// type 2+ packet and a stored (*.msg) message. Used by the fuzz targets as
// their invariants and by zelto-mailcheck in the whole-program tests.
#pragma once

#include <string>
#include <string_view>

#include "analysis/statistics.h"

namespace zelto::check {

// "" when the report is well formed: CR LF line ends and no other byte below
// 32, every table row 79 characters (wider only by a session count of four or
// more digits or a volume of 1,000M or more), and the tearline at the end.
std::string CheckReport(std::string_view bytes);

// "" when bytes are one complete packet: header, one packed message whose
// names and subject fit their fields, a text free of NUL bytes that opens
// with its AREA line and kludges and closes with Origin and SEEN-BY (and has
// no other kludge or SEEN-BY line), and the zero word that ends the packet.
std::string CheckPacket(std::string_view bytes);

// "" when bytes are one complete stored message: a 190-byte header whose
// texts end inside their fields, then a text free of NUL bytes ended by one.
std::string CheckStoredMessage(std::string_view bytes);

// The message text of a packet (between the subject's NUL and the text's own
// NUL); "" when there is none.
std::string PacketText(std::string_view bytes);

// "" when the statistics are consistent: rows of the fixed shape with names
// free of control bytes, valid grid marks, no negative figure, the same
// sessions and volumes booked into the node rows as into the line rows and
// as into the run totals (sessionsExact: the total counts booked sessions
// only; otherwise it may also count sessions that never ended).
std::string CheckStatistics(const Statistics& statistics, bool sessionsExact);

}  // namespace zelto::check

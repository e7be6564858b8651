// The echomail packet: a type 2+ packet in the inbound directory holding one
// echomail message with the report, from the node to itself, so that the
// node's tosser files it into the echo area like mail from outside.
#pragma once

#include <string>

#include "delivery/mail_file.h"

namespace zelto {

// Writes the packet "<INBOUNDDIR><msgid>.pkt" for the echo area areaTag, sent
// by and to nodeAddress, with the report body less the sections that
// sectionOptions drops. The packet appears under its name only when complete
// and never replaces a file; a taken name draws the next MSGID. True when the
// packet is in place; failures are shown and logged.
bool WriteEchomailPacket(const PostingContext& posting, const std::string& nodeAddress,
                         const std::string& subject, const std::string& areaTag,
                         const std::string& sectionOptions);

}  // namespace zelto

// The netmail message: the report as one private stored message (*.msg) in
// the netmail directory, which the node's mail software then routes.
#pragma once

#include <string>

#include "delivery/mail_file.h"

namespace zelto {

// The full name "<directory><n>.msg" of the next message file: n is one more
// than the highest number among the directory's plain *.msg files (any letter
// case; the number is read from the name's start, digits only), and at least
// 2, since 1.msg is the tosser's highwater mark. Numbers above 2147483647
// are never counted nor made; when 2147483647 is taken, n is the lowest
// number from 2 that no *.msg name takes. An unreadable directory gives 2.
// directory ends in "/" or is empty for the current directory.
std::string NextMessageFileName(const std::string& directory);

// Writes the report as a netmail from ownAddress to recipientName at
// recipientAddress, less the sections that sectionOptions drops, under the
// next free number of NETMAILDIR. The message appears under its name only
// when complete and never replaces a file; a taken number moves on to the
// next. True when the message is in place; failures are shown and logged.
bool WriteNetmailMessage(const PostingContext& posting, const std::string& ownAddress,
                         const std::string& recipientName, const std::string& subject,
                         const std::string& recipientAddress, const std::string& sectionOptions);

}  // namespace zelto

// Posting the report into the node's mail: an echomail packet per ECHOAREA
// entry and a stored netmail message per ANNAME entry.
#pragma once

#include <string>

#include "delivery/mail_file.h"

namespace zelto {

// An entry's text with its options cut off: the options run from the "-" of
// the first "!-" to the end; the rest loses its trailing white space.
struct EntryParts {
  std::string rest;
  std::string sectionOptions;  // "" without "!-"
};
EntryParts SplitSectionOptions(const std::string& entry);

// Posts the report file unless there is none: first every ECHOAREA entry
// "areaTag @ nodeAddress [!-options]", then, behind one empty console line, every ANNAME entry "ownAddress # recipientName @
// recipientAddress [!-options]", each logged as posted before it is written.
// Entries without their separators are passed over. True when at least one
// packet or message is in place.
bool PostReport(const PostingContext& posting);

}  // namespace zelto

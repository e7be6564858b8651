// Posting the report into the node's mail: an echomail packet per ECHOAREA
// entry and a stored netmail message per ANNAME entry.
#pragma once

#include <string>
#include <string_view>

#include "delivery/mail_file.h"

namespace zelto {

// An entry's text with its options cut off: the options run from the "-" of
// the first "!-" to the end; the rest loses its trailing white space.
struct EntryParts {
  std::string rest;
  std::string sectionOptions;  // "" without "!-"
};
EntryParts SplitSectionOptions(const std::string& entry);

// Why an ECHOAREA entry "areaTag @ nodeAddress [!-options]" or an ANNAME
// entry "ownAddress # recipientName @ recipientAddress [!-options]" cannot be
// posted (a separator missing, an address that is none), or "" when it can.
std::string EchoAreaProblem(const std::string& entry);
std::string NetmailProblem(const std::string& entry);

// One warning on standard error per entry that cannot be posted, and for
// entries whose directory setting is empty (they post into the current
// directory).
void WarnAboutPostingTargets(const Settings& settings, Console& console);

// How many of the messages that the configuration asks for are in place, and
// how many are not (an entry that cannot be posted counts as one not written).
struct PostingOutcome {
  int posted = 0;
  int failed = 0;
};

// Posts the report: first every ECHOAREA entry "areaTag @ nodeAddress
// [!-options]", then, behind one empty console line, every ANNAME entry
// "ownAddress # recipientName @ recipientAddress [!-options]", each logged as
// posted before it is written. Entries that cannot be posted are passed over.
PostingOutcome PostToEveryTarget(const PostingContext& posting);

}  // namespace zelto

// Why binkd says a call or a session failed. binkd writes its failures under
// the mark of log level 1 ("?") or 0 ("!"); each message that ends a call or
// a session in failure is mapped to one of the few reasons of the link watch.
#pragma once

#include <string>
#include <string_view>

#include "analysis/links.h"

namespace zelto {

// A failure found in one binkd message: its reason (kNone when the message
// ends no call or session) and the message's own text behind binkd's fixed
// words, as logged (a remote's error text, the system's error text).
struct BinkdFailure {
  LinkReason reason = LinkReason::kNone;
  std::string_view text;
};

// The failure that the text of a "?" or "!" line (behind its "[pid] ")
// tells. A message quoting what the remote sent as its password yields
// binkd's fixed words only: the quoted part is never kept.
BinkdFailure BinkdFailureOf(std::string_view text);

// A failure's text as kept: bytes below 32 shown as "?", cut to
// kLinkReasonTextLimit bytes.
std::string LinkReasonText(std::string_view text);

}  // namespace zelto

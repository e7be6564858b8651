// The alert about a link whose state changed: a short netmail to the sysop
// saying which link went from good into trouble or came back, since when,
// and why, in the report's language. It is posted like the report, so its
// text is held as a report file holds its lines.
#pragma once

#include <string>

#include "analysis/links.h"
#include "frame/calendar.h"
#include "frame/language.h"

namespace zelto {

// One link's change of state: the link as the watch sees it on the evaluated
// day (its new state in status.health, the reason of the change in
// status.mainReason and status.reasonText), its state before, and the day
// from which the new state holds.
struct LinkAlert {
  LinkStatus status;
  LinkHealth from = LinkHealth::kGood;
  LocalDate since{};
  LocalDate day{};  // the evaluated day
};

struct LinkAlertMessage {
  std::string subject;  // "Link 2:5020/1: gut -> kritisch seit 11.12.26"
  std::string text;     // lines joined by CR LF, the tearline last
};

// The subject and text of the alert: the link, its old and new state and
// since when, the reason with binkd's text, its days quiet with the last
// good session, and, for a link in trouble, its failures since then.
LinkAlertMessage LinkAlertMessageOf(const LinkAlert& alert, Language language);

}  // namespace zelto

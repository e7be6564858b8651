/*
 * Turns one LinkAlert into a subject and a body in the requested language. ChangeText feeds both
 * the subject and the state line, so the two always agree. The body is gathered line by line,
 * because the reason and failure lines are conditional, and is joined once at the end.
 */
#include "report/link_alert.h"

#include <cinttypes>
#include <vector>

#include "analysis/statistics.h"
#include "frame/text.h"
#include "frame/version.h"
#include "report/render_text.h"
#include "report/report.h"
#include "report/texts.h"

namespace zelto {

namespace {

// "gut -> kritisch seit 11.12.26"
std::string ChangeText(const LinkAlert& alert, Language language) {
  return std::string(LinkHealthName(alert.from, language)) + " -> " +
         std::string(LinkHealthName(alert.status.health, language)) + " " +
         std::string(TextsOf(language).link.alertSince) + " " + ShortDate(alert.since, language);
}

// The reason with binkd's text for it, bytes below 32 shown as "?".
std::string ReasonText(const LinkStatus& status, Language language) {
  std::string text(LinkReasonName(status.mainReason, language));
  if (!status.reasonText.empty()) text += ": " + status.reasonText;
  for (char& c : text) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and accented
    // letters would turn into "?" too.
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return text;
}

}  // namespace

LinkAlertMessage LinkAlertMessageOf(const LinkAlert& alert, Language language) {
  const ReportTexts& t = TextsOf(language);
  const LinkStatus& s = alert.status;
  const std::string address = NodeAddressText(s.link.address);
  const bool trouble = s.health != LinkHealth::kGood;
  std::vector<std::string> lines = {
      std::string(t.link.alertTitle) + " " + ShortDate(alert.day, language),
      "",
      std::string(t.link.alertLink) + address,
      std::string(t.link.alertState) + ChangeText(alert, language),
  };
  // Either part is enough, so a text that came without a classified reason is still reported.
  if (s.mainReason != LinkReason::kNone || !s.reasonText.empty()) {
    lines.push_back(std::string(t.link.alertReason) + ReasonText(s, language));
  }
  // Only exactly 1 takes the singular; 0 takes the plural.
  lines.push_back(std::string(t.link.alertQuiet) + Format("%d ", s.quietDays) +
                  std::string(s.quietDays == 1 ? t.day : t.days) + ", " +
                  LastGoodText(s, language));
  if (trouble) {
    lines.push_back(std::string(t.link.alertFailed) + Format("%" PRId64 " ", s.failedSince) +
                    std::string(t.link.alertFailedTail));
  }
  lines.emplace_back("");
  lines.push_back("--- " + std::string(kVersion));
  return {"Link " + address + ": " + ChangeText(alert, language), JoinReportLines(lines)};
}

}  // namespace zelto

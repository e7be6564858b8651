/*
 * Holds the words of the report as constant tables, one per language, and looks them up. TextsOf
 * picks the table; names, titles and dates depend on the language, while the key functions take
 * none, since the JSON output uses the same keys in each. Enum values serve as array indexes, so
 * the words must stand in the order of LinkReason and LinkHealth. The tables last for the whole
 * program, so views into them stay valid.
 */
#include "report/texts.h"

#include <algorithm>

#include "analysis/statistics.h"
#include "frame/text.h"

namespace zelto {

namespace {

// Defined before the report tables, which keep a reference to it. The alert labels are 14 columns
// wide, blanks included, so that the values behind them line up; a new label needs the same width.
constexpr LinkTexts kGermanLinkTexts = {
    .linkHealth = {"gut", "Warnung", "kritisch"},
    .linkReasons = {"keine Rufe", "Passwort falsch", "besetzt/gesperrt", "Adresse abgelehnt",
                    "keine Verbindung", "Zeitueberschreitung", "abgebrochen", "anderer Fehler"},
    .linkUnknown = "Link-Ueberwachung unbekannt",
    .linkNotEvaluated = "nicht ausgewertet",
    .linkLastGood = "letzte gute Session",
    .linkNeverGood = "noch keine gute Session",
    .linkColumns = {"Zustand", "Tage ruhig", "Fehlversuche", "Grund", "Text von binkd",
                    "Letzte gute Session"},
    .alertTitle = "Link-Ueberwachung am",
    .alertLink = "Link:         ",
    .alertState = "Zustand:      ",
    .alertReason = "Grund:        ",
    .alertQuiet = "Ruhig:        ",
    .alertFailed = "Fehlversuche: ",
    .alertSince = "seit",
    .alertFailedTail = "seit der letzten guten Session",
};

// The words stand in the same order as the German ones. An array given fewer words than its size
// still compiles and ends in empty texts, so a new LinkReason needs a word in both languages.
constexpr LinkTexts kEnglishLinkTexts = {
    .linkHealth = {"good", "warning", "critical"},
    .linkReasons = {"no calls", "wrong password", "busy or locked", "address refused",
                    "could not connect", "timeout", "cut off", "other"},
    .linkUnknown = "Link watch unknown",
    .linkNotEvaluated = "not evaluated",
    .linkLastGood = "last good session",
    .linkNeverGood = "no good session yet",
    .linkColumns = {"State", "Days quiet", "Failures", "Reason", "binkd's text",
                    "Last good session"},
    .alertTitle = "Link watch on",
    .alertLink = "Link:         ",
    .alertState = "State:        ",
    .alertReason = "Reason:       ",
    .alertQuiet = "Quiet:        ",
    .alertFailed = "Failures:     ",
    .alertSince = "since",
    .alertFailedTail = "since the last good session",
};

// The box labels must be as wide as the English ones, 17, 17, 19, 14 and 13 columns, because
// AddSummaryBox joins them without padding. The other and unknown nodes keep their booked names,
// so ShownName changes nothing in German.
constexpr ReportTexts kGermanTexts = {
    .language = Language::kGerman,
    .layout = kGermanLayout,
    .node = "Node",
    .line = "Line",
    .sessions = "Sessions",
    .received = "Empfangen",
    .sent = "Gesendet",
    .incoming = "Eingehend",
    .outgoing = "Ausgehend",
    .ok = "OK",
    .failed = "Fehl",
    .unreached = "Nicht erreicht",
    .files = "Dateien",
    .bytes = "Bytes",
    .averageCps = "Mittl. CPS",
    .total = "Gesamt",
    .now = "jetzt",
    .before = "vorher",
    .change = "Aend.",
    .newFigure = "neu",
    .hour = "Uhr",
    .timeOnline = "Zeit online",
    .utilisation = "Auslastung",
    .boxReceived = " Gesamt erhalten:",
    .boxSent = " Gesamt gesendet:",
    .boxSessions = "  Gesamt Sessions: ",
    .boxOnline = " Zeit online: ",
    .boxUtilised = " Auslastung :",
    .week = "Woche",
    .month = "Monat",
    .period = "Zeitraum",
    .day = "Tag",
    .days = "Tage",
    .hours = "Stunden",
    .from = "Von",
    .to = "bis",
    .notRecorded = "Nicht erfasst",
    .daysNotRecorded = "nicht erfasst",
    .partlyRecorded = "Nur teilweise erfasst",
    .perHalfHour = "Sessions je Halbstunde",
    .previousPeriod = "Vorzeitraum",
    .subject = "MailerSession-Statistik",
    .reasons = {"", "falsches Passwort", "besetzt", "nicht erlaubt", "keine Verbindung",
                "Zeitablauf", "abgebrochen", "sonstiges"},
    .otherNodes = kOtherNodesName,
    .unknownNode = kUnknownNodeName,
    .link = kGermanLinkTexts,
};

// Designated initializers must follow the order in which ReportTexts declares its fields. The
// blanks in front of the box labels are part of their width: two before "Total received:" and six
// before "Total sent:" make 17 columns each.
constexpr ReportTexts kEnglishTexts = {
    .language = Language::kEnglish,
    .layout = kEnglishLayout,
    .node = "Node",
    .line = "Line",
    .sessions = "Sessions",
    .received = "Received",
    .sent = "Sent",
    .incoming = "Incoming",
    .outgoing = "Outgoing",
    .ok = "OK",
    .failed = "Failed",
    .unreached = "Not reached",
    .files = "Files",
    .bytes = "Bytes",
    .averageCps = "Average CPS",
    .total = "Total",
    .now = "now",
    .before = "before",
    .change = "change",
    .newFigure = "new",
    .hour = "Hour",
    .timeOnline = "Time online",
    .utilisation = "Utilisation",
    .boxReceived = "  Total received:",
    .boxSent = "      Total sent:",
    .boxSessions = "   Total sessions: ",
    .boxOnline = " Time online: ",
    .boxUtilised = " Utilisation:",
    .week = "Week",
    .month = "Month",
    .period = "Period",
    .day = "day",
    .days = "days",
    .hours = "hours",
    .from = "From",
    .to = "to",
    .notRecorded = "Not recorded",
    .daysNotRecorded = "not recorded",
    .partlyRecorded = "Only partly recorded",
    .perHalfHour = "Sessions per half hour",
    .previousPeriod = "Previous period",
    .subject = "MailerSession statistics",
    .reasons = {"", "wrong password", "busy", "not allowed", "could not connect", "timeout",
                "cut off", "other"},
    .otherNodes = "Other nodes",
    .unknownNode = "Unknown",
    .link = kEnglishLinkTexts,
};

// In the order of linkReasons, but independent of the language; rewording a key changes the JSON
// output for whoever reads it.
constexpr std::array<std::string_view, kLinkReasonCount> kLinkReasonKeys = {
    "none", "wrongPassword", "busy", "notAllowed", "noConnect", "timeout", "cutOff", "other"};
constexpr std::array<std::string_view, 3> kLinkHealthKeys = {"good", "warning", "critical"};

}  // namespace

// A language other than English gets the German table.
const ReportTexts& TextsOf(Language language) {
  return language == Language::kEnglish ? kEnglishTexts : kGermanTexts;
}

// The comparison ignores trailing blanks, so padded and bare names are both recognised. In
// English, the unknown nodes' name booked in 15 columns becomes "Unknown" and 8 blanks. Other
// names come back with their blanks untouched.
std::string ShownName(std::string_view booked, Language language) {
  std::string_view unpadded = booked;
  while (!unpadded.empty() && unpadded.back() == ' ') unpadded.remove_suffix(1);
  const ReportTexts& t = TextsOf(language);
  std::string shown(unpadded == kOtherNodesName    ? t.otherNodes
                    : unpadded == kUnknownNodeName ? t.unknownNode
                                                   : booked);
  // Padded to its column as the booked name is.
  if (booked.size() > unpadded.size() && shown.size() < booked.size()) {
    // Only lengthens: a translated word longer than the booked name stays whole and may widen its
    // column.
    shown.resize(booked.size(), ' ');
  }
  return shown;
}

std::string_view LinkReasonName(LinkReason reason, Language language) {
  const auto index = static_cast<std::size_t>(reason);
  // A value past the table gives an empty view instead of a read beyond the array.
  return index < kLinkReasonCount ? TextsOf(language).link.linkReasons[index] : std::string_view();
}

std::string_view LinkHealthName(LinkHealth health, Language language) {
  // The remainder keeps the index within 0 to 2, so at() never throws. A fourth state would need a
  // larger table and a new divisor, here and in LinkHealthKey.
  return TextsOf(language).link.linkHealth.at(static_cast<std::size_t>(health) % 3);
}

std::string_view LinkReasonKey(LinkReason reason) {
  const auto index = static_cast<std::size_t>(reason);
  return index < kLinkReasonCount ? kLinkReasonKeys[index] : std::string_view();
}

std::string_view LinkHealthKey(LinkHealth health) {
  return kLinkHealthKeys.at(static_cast<std::size_t>(health) % 3);
}

std::string_view SectionTitle(ReportSection section, Language language) {
  std::string_view heading = LinesOf(section).HeadingIn(language);
  // For a heading of blanks alone the search gives npos, and removing more than the length is
  // undefined; the minimum limits it to the length, which leaves an empty title.
  heading.remove_prefix(std::min(heading.find_first_not_of(' '), heading.size()));
  return heading;
}

std::string ShortDate(LocalDate date, Language language) {
  if (language == Language::kEnglish) {
    return Format("%04d-%02d-%02d", date.year, date.month, date.day);
  }
  // Only the last two digits of the year are kept: 2005 % 100 is 5, shown as 05.
  return Format("%02d.%02d.%02d", date.day, date.month, date.year % 100);
}

std::string LongDate(LocalDate date, Language language) {
  // The month name is copied because + does not join a string and a string_view. A day below 10
  // gets a leading zero.
  return Format("%02d ", date.day) + std::string(MonthName(date.month, language)) +
         Format(" %d", date.year);
}

}  // namespace zelto

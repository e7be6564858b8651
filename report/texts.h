// The texts of the report and of the posted mail, one table per language:
// the fixed lines of the text form (report/layout.h), the labels of its
// figures, the words of a period report and of a posting's subject. Every
// form of the report (text, HTML, JSON) takes its words from here, so that
// the sysop reads the same labels in each. Weekday and month names and the
// date lines are frame/date_lines.h's.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "analysis/links.h"
#include "frame/calendar.h"
#include "frame/date_lines.h"
#include "frame/language.h"
#include "report/layout.h"

namespace zelto {

// The words of the link watch in the report and of its alerts.
struct LinkTexts {
  // The link watch: a link's state (good, warning, critical), the short
  // names of binkd's failure reasons by LinkReason (kNone: a link that was
  // not even called), and the words of the link section.
  std::array<std::string_view, 3> linkHealth;
  std::array<std::string_view, kLinkReasonCount> linkReasons;
  std::string_view linkUnknown;       // "Link-Ueberwachung unbekannt", before the reason
  std::string_view linkNotEvaluated;  // the reason when the run evaluated no watch
  std::string_view linkLastGood;      // before the day and time of the last good session
  std::string_view linkNeverGood;     // a good link without a good session in the history
  // Column heads of the link table where columns have room for whole words
  // (the HTML page): state, days quiet, failed calls and sessions since the
  // last good one, main reason, binkd's text, last good session.
  std::array<std::string_view, 6> linkColumns;

  // The alert about a link whose state changed: its first line, and the
  // labels of its lines (padded to one column).
  std::string_view alertTitle;       // "Link-Ueberwachung am", before the evaluated day
  std::string_view alertLink;        // "Link:       "
  std::string_view alertState;       // "Zustand:    "
  std::string_view alertReason;      // "Grund:      "
  std::string_view alertQuiet;       // "Ruhig:      "
  std::string_view alertFailed;      // "Fehlversuche:"
  std::string_view alertSince;       // "seit"
  std::string_view alertFailedTail;  // behind the count: "seit der letzten guten Session"
};

struct ReportTexts {
  Language language;
  const LayoutLines& layout;  // the fixed lines of the text form

  // Labels of the figures, as column heads and chart captions.
  std::string_view node;         // a remote node
  std::string_view line;         // a mailer line (MAILERLOG entry)
  std::string_view sessions;     // sessions begun
  std::string_view received;     // bytes received
  std::string_view sent;         // bytes sent
  std::string_view incoming;     // calls from the remote
  std::string_view outgoing;     // calls to the remote
  std::string_view ok;           // sessions that went through
  std::string_view failed;       // sessions that failed
  std::string_view unreached;    // calls that reached no one
  std::string_view files;        // files received and sent
  std::string_view bytes;        // bytes received and sent
  std::string_view averageCps;   // bytes per second over the files' time
  std::string_view total;        // the total row
  std::string_view now;          // this period's figure
  std::string_view before;       // the period before's figure
  std::string_view change;       // the change between them
  std::string_view newFigure;    // a change from nothing
  std::string_view hour;         // the hour scale of the half-hour grids
  std::string_view timeOnline;   // seconds online of all lines
  std::string_view utilisation;  // time online in percent of the lines' days

  // The summary box's labels, padded to their columns.
  std::string_view boxReceived;  // " Gesamt erhalten:", 17 columns
  std::string_view boxSent;      // " Gesamt gesendet:", 17 columns
  std::string_view boxSessions;  // "  Gesamt Sessions: ", 19 columns
  std::string_view boxOnline;    // " Zeit online: ", 14 columns
  std::string_view boxUtilised;  // " Auslastung :", 13 columns

  // A period report's heading lines and comparison.
  std::string_view week;             // "Woche 13/2026"
  std::string_view month;            // "Monat Maerz 2026"
  std::string_view period;           // a stretch of days
  std::string_view day;              // "1 Tag"
  std::string_view days;             // "7 Tage"
  std::string_view hours;            // "168 Stunden"
  std::string_view from;             // "Von 0:00, <date>"
  std::string_view to;               // "bis 24:00, <date>"
  std::string_view notRecorded;      // days without a record in the history
  std::string_view daysNotRecorded;  // "(3 Tage nicht erfasst)"
  std::string_view partlyRecorded;   // days recorded from part of the lines
  std::string_view perHalfHour;      // the density legend's label
  std::string_view previousPeriod;   // the period compared with

  // The subject of a posted report: the words before its date or period.
  std::string_view subject;

  // Why binkd's calls and sessions failed, short, by LinkReason (kNone: "").
  std::array<std::string_view, kLinkReasonCount> reasons;
  // The rows that the analysis books under a name of its own, as shown.
  std::string_view otherNodes;   // the nodes beyond the row limit
  std::string_view unknownNode;  // sessions without a usable address
  const LinkTexts& link;         // the link watch's
};

const ReportTexts& TextsOf(Language language);

// The name of a node row as the report shows it: the names that the analysis
// books for no node of its own ("Weitere Nodes", "Unbekannt") in the
// language, padded as the booked name is; any other name as booked.
std::string ShownName(std::string_view booked, Language language);
// The short name of a failure reason and the word for a link's state, in the
// language.
std::string_view LinkReasonName(LinkReason reason, Language language);
std::string_view LinkHealthName(LinkHealth health, Language language);

// The key of a failure reason and of a link's state in the JSON output, the
// same in every language: "wrongPassword", "critical".
std::string_view LinkReasonKey(LinkReason reason);
std::string_view LinkHealthKey(LinkHealth health);

// A section's title: its heading line without the blanks that centre it.
std::string_view SectionTitle(ReportSection section, Language language);

// A single day as a report names it: "23.03.26" in German, "2026-03-23" in
// English.
std::string ShortDate(LocalDate date, Language language);

// "23 Maerz 2026", "23 March 2026": a date as the period lines write it.
std::string LongDate(LocalDate date, Language language);

}  // namespace zelto

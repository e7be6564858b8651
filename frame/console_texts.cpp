/*
 * Keeps two compile-time tables of console wording, German and English, and turns a text key plus
 * a list of values into a finished string. Both tables are plain arrays in the order of the
 * enumeration, so a lookup is a subscript without any search, and checks during the build
 * guarantee that order. A caller's key goes first to the table of the console's language, which
 * yields the raw wording, and then through a single pass that puts the values in place of the
 * numbered marks. Nothing here writes to the console or changes any state; printing the returned
 * string is left to the caller.
 */
#include "frame/console_texts.h"

#include <array>
#include <cstddef>

namespace zelto {

namespace {

using T = ConsoleText;

// One row pairs a key with its wording. The key plays no part in a lookup, which goes by position
// alone; it is there so that the build can compare each row's position with the text it claims to
// hold.
struct ConsoleTextRow {
  ConsoleText text;
  // A view of a string literal, which lives as long as the program does. Views handed out by
  // ConsoleTextOf therefore never dangle, and no row owns or frees memory.
  std::string_view words;
};

// The enumerators have no explicit values, so they count up from 0 and kCount, standing last,
// equals the number of texts before it. A new text must go above kCount; that enlarges both tables
// by one row, and each then needs its row at the same place. A row too many does not compile
// either, because the array has no room for it.
constexpr std::size_t kTextCount = static_cast<std::size_t>(T::kCount);
using ConsoleTextTable = std::array<ConsoleTextRow, kTextCount>;

// The German texts: the program's own, as the sysop knows them (umlauts
// spelt out, so that they read the same on any console).
constexpr ConsoleTextTable kGerman = {{
    {T::kReadingLog, "Lese Mailer-Logdatei: "},
    {T::kFileNotOfLog, "Die Datei '%1' gehoert nicht zum Log '%2' und wird uebergangen.\n"},
    {T::kLogNotBackToYear, "Die Datei '%1' reicht nicht bis ins Jahr %2 zurueck.\n"},
    {T::kLogInOtherDialect,
     "Die Datei '%1' hat %2 Zeilen des Tages, keine im Format von MAILER %3 (%4).\n"},
    {T::kInDialect, "sondern %1"},
    {T::kInNoKnownDialect, "in keinem bekannten Format"},
    {T::kSessionsNotEnded,
     "Hinweis: %1 Session(s) des Tages noch nicht beendet, nicht gezaehlt.\n"},
    {T::kNodeRowsFull, "Mehr als %1 Nodes: die weiteren stehen zusammen in der Zeile '%2'.\n"},
    {T::kCannotOpenFile, "Ich kann die Datei %1 nicht oeffnen !?!"},
    {T::kCannotWriteFile, "Ich kann die Datei %1 nicht schreiben !?!"},
    {T::kCannotWriteInto, "\nIch schreibe nicht in das Verzeichnis %1 !?!\n"},
    {T::kCannotCreateInReportDirectory,
     "\nIch kann im Reportverzeichnis '%1' nichts anlegen !?!\n"},
    {T::kCannotLock, "\nIch kann die Sperrdatei '%1' nicht sperren !?!\n"},
    {T::kNoMsgid, "\nIch kann keine MSGID vergeben !?!\n"},
    {T::kOutOfMemory, "\n\nSpeicherfehler !"},
    {T::kThanks, "\n\n                            Thank's for using zelto/2\n\n"},
    {T::kConfigNameRefused, "Die Konfigurationsdatei '%1' darf nicht auf .out oder .old enden !?!"},
    {T::kInvalidDate, "Ungueltiges Datum '%1' !?! Erwartet wird JJJJ-MM-TT."},
    {T::kNotPastDay, "Das Datum '%1' ist kein vergangener Tag !?!"},
    {T::kOptionNeedsValue, "Die Option %1 braucht einen Wert !?!"},
    {T::kPostedBefore, "Schon gepostet: %1 %2 an %3 (--repost postet erneut)\n"},
    {T::kDayWord, "Tag"},
    {T::kWeekWord, "Woche"},
    {T::kMonthWord, "Monat"},
    {T::kRangeWord, "Zeitraum"},
    {T::kLinkAlertWord, "Link-Alarm"},
    {T::kPostingToAll,
     "\nDie Historie weiss nicht, was schon gepostet ist: es geht an alle Ziele.\n"},
    {T::kCannotOpenHistory, "\nIch kann die Historie '%1' nicht oeffnen !?!\n"},
    {T::kCannotReadHistory, "\nIch kann die Historie '%1' nicht lesen !?!\n"},
    {T::kCannotRecordDay, "\nIch kann den Tag nicht in die Historie '%1' schreiben !?!\n"},
    {T::kCannotDropOldDays, "\nIch kann alte Tage nicht aus der Historie '%1' entfernen !?!\n"},
    {T::kKeptStoredDay,
     "\nDie Historie enthaelt den %1 vollstaendiger, als die Logs ihn jetzt zeigen; er bleibt wie "
     "er ist.\n"},
    {T::kNothingImported, "\nNichts eingetragen: die Logs sind nicht lesbar.\n"},
    {T::kImported,
     "\nHistorie '%1': %2 Tage eingetragen, %3 vollstaendiger gespeichert und behalten, %4 aelter "
     "als HISTORYDAYS.\n"},
    {T::kNoHistoryToImport, "\nHISTORY NONE: es gibt keine Historie zum Eintragen !?!\n"},
    {T::kPeriodNotBegun, "\nDer Zeitraum %1 hat noch nicht begonnen !?!\n"},
    {T::kPeriodLongerThanKept, "\nDer Zeitraum %1 ist laenger als HISTORYDAYS (%2 Tage) !?!\n"},
    {T::kPeriodWithoutHistory, "\nHISTORY NONE: ohne Historie gibt es keinen Report %1 !?!\n"},
    {T::kPeriodReportWritten, "\nDer Report %1 steht in '%2'.\n"},
    {T::kHistoryNone, "(keine, HISTORY NONE)"},
    {T::kHistoryNotCreated, "%1 (noch nicht angelegt; der naechste Lauf legt sie an)"},
    {T::kHistoryNotUsable, "%1 nicht benutzbar: %2"},
    {T::kHistoryNotReadable, "%1 nicht lesbar: %2"},
    {T::kHistorySchema, "%1, Schema %2"},
    {T::kHistoryNoDay, ", noch kein Tag"},
    {T::kHistoryDays, ", %1 Tage von %2"},
    {T::kRangeTo, "%1 bis %2"},
    {T::kHistoryPartial, " (%1 unvollstaendig)"},
    {T::kHistoryNoGaps, ", ohne Luecken"},
    {T::kHistoryGaps, "\n  Luecken: %1"},
    {T::kCheckConfiguration, "Konfiguration"},
    {T::kCheckConfigurationUnreadable, "Die Konfiguration ist nicht lesbar.\n"},
    {T::kCheckCharset, "Zeichensatz der Konfiguration"},
    {T::kCheckCharsetUtf8, "UTF-8 (Texte in Codepage 437 gewandelt)"},
    {T::kCheckCharsetCp437, "Codepage 437"},
    {T::kCheckAnalysedDay, "Ausgewerteter Tag"},
    {T::kCheckMailerUnknown, "unbekannter Wert, ein Lauf scheitert"},
    {T::kCheckNoMailer, "(keiner)"},
    {T::kCheckNoRunLog, "(kein Lauf-Log)"},
    {T::kCheckSections, "Abschnitte des Reports"},
    {T::kCheckNodeSection, "Node-Statistik"},
    {T::kCheckLineSections, ", Line-Statistik, ein- und ausgehende Rufe"},
    {T::kCheckBinkdSection, ", Binkd-Statistik"},
    {T::kCheckSummarySection, ", Zusammenfassung"},
    {T::kCheckYes, "ja"},
    {T::kCheckNo, "nein"},
    {T::kCheckBinkdOnlyWithBinkd, "nein (nur mit MAILER BINKD)"},
    {T::kCheckCurrentDirectory, "(aktuelles Verzeichnis)"},
    {T::kCheckLogOfLine, "%1 (Leitung %2): "},
    {T::kCheckLogFigures, "%1 Bytes, %2 Zeilen und %3 Sessions des Tages"},
    {T::kCheckNoneInLayout, ", keine im Format von MAILER %1 (%2)"},
    {T::kCheckNotReadable, "nicht lesbar: %1"},
    {T::kCheckNotUsable, "nicht benutzbar: %1"},
    {T::kCheckNotWritable, "nicht beschreibbar: %1"},
    {T::kCheckWritable, "beschreibbar"},
    {T::kCheckOwner, "Eigentuemer %1:%2, Modus %3"},
    {T::kCheckFileRead, "  gelesen: %1\n"},
    {T::kCheckFilePassedOver, "  uebergangen: %1 (gehoert nicht zum Log %2)\n"},
    {T::kCheckFileRefused, "  nicht lesbar: %1 (%2)\n"},
    {T::kCheckTargetPassedOver, "wird uebergangen"},
    {T::kCheckTarget, "%1 nach %2 %3"},
    {T::kCheckPacket, "Paket"},
    {T::kCheckNetmail, "Netmail"},
    {T::kCheckReport, "%1 (vorheriger: %2), Verzeichnis %3 %4"},
    {T::kCheckRunWouldWork, "Ein Lauf wuerde funktionieren.\n"},
    {T::kCheckRunWouldFail, "Ein Lauf wuerde scheitern.\n"},
}};

// The English texts: the same meaning, the same values, the same line ends.
constexpr ConsoleTextTable kEnglish = {{
    {T::kReadingLog, "Reading mailer log: "},
    {T::kFileNotOfLog, "The file '%1' is not part of the log '%2' and is passed over.\n"},
    {T::kLogNotBackToYear, "The file '%1' does not reach back to the year %2.\n"},
    {T::kLogInOtherDialect,
     "The file '%1' has %2 lines of the day, none in the layout of MAILER %3 (%4).\n"},
    {T::kInDialect, "but %1"},
    {T::kInNoKnownDialect, "in no known layout"},
    {T::kSessionsNotEnded, "Note: %1 session(s) of the day not ended yet, not counted.\n"},
    {T::kNodeRowsFull, "More than %1 nodes: the further ones are together in the row '%2'.\n"},
    {T::kCannotOpenFile, "I cannot open the file %1 !?!"},
    {T::kCannotWriteFile, "I cannot write the file %1 !?!"},
    {T::kCannotWriteInto, "\nI do not write into the directory %1 !?!\n"},
    {T::kCannotCreateInReportDirectory,
     "\nI cannot create anything in the report directory '%1' !?!\n"},
    {T::kCannotLock, "\nI cannot lock the lock file '%1' !?!\n"},
    {T::kNoMsgid, "\nI cannot give out a MSGID !?!\n"},
    {T::kOutOfMemory, "\n\nOut of memory !"},
    {T::kThanks, "\n\n                            Thanks for using zelto/2\n\n"},
    {T::kConfigNameRefused, "The configuration file '%1' must not end in .out or .old !?!"},
    {T::kInvalidDate, "Invalid date '%1' !?! Expected is YYYY-MM-DD."},
    {T::kNotPastDay, "The date '%1' is no past day !?!"},
    {T::kOptionNeedsValue, "The option %1 needs a value !?!"},
    {T::kPostedBefore, "Already posted: %1 %2 to %3 (--repost posts it again)\n"},
    {T::kDayWord, "day"},
    {T::kWeekWord, "week"},
    {T::kMonthWord, "month"},
    {T::kRangeWord, "period"},
    {T::kLinkAlertWord, "link alert"},
    {T::kPostingToAll,
     "\nThe history does not know what was posted before: it goes to every target.\n"},
    {T::kCannotOpenHistory, "\nI cannot open the history '%1' !?!\n"},
    {T::kCannotReadHistory, "\nI cannot read the history '%1' !?!\n"},
    {T::kCannotRecordDay, "\nI cannot write the day into the history '%1' !?!\n"},
    {T::kCannotDropOldDays, "\nI cannot remove old days from the history '%1' !?!\n"},
    {T::kKeptStoredDay,
     "\nThe history holds %1 more completely than the logs now show it; it stays as it is.\n"},
    {T::kNothingImported, "\nNothing recorded: the logs are not readable.\n"},
    {T::kImported,
     "\nHistory '%1': %2 days recorded, %3 stored more completely and kept, %4 older than "
     "HISTORYDAYS.\n"},
    {T::kNoHistoryToImport, "\nHISTORY NONE: there is no history to record into !?!\n"},
    {T::kPeriodNotBegun, "\nThe period %1 has not begun yet !?!\n"},
    {T::kPeriodLongerThanKept, "\nThe period %1 is longer than HISTORYDAYS (%2 days) !?!\n"},
    {T::kPeriodWithoutHistory, "\nHISTORY NONE: without a history there is no report %1 !?!\n"},
    {T::kPeriodReportWritten, "\nThe report %1 is in '%2'.\n"},
    {T::kHistoryNone, "(none, HISTORY NONE)"},
    {T::kHistoryNotCreated, "%1 (not created yet; the next run creates it)"},
    {T::kHistoryNotUsable, "%1 not usable: %2"},
    {T::kHistoryNotReadable, "%1 not readable: %2"},
    {T::kHistorySchema, "%1, schema %2"},
    {T::kHistoryNoDay, ", no day yet"},
    {T::kHistoryDays, ", %1 days from %2"},
    {T::kRangeTo, "%1 to %2"},
    {T::kHistoryPartial, " (%1 incomplete)"},
    {T::kHistoryNoGaps, ", without gaps"},
    {T::kHistoryGaps, "\n  Gaps: %1"},
    {T::kCheckConfiguration, "Configuration"},
    {T::kCheckConfigurationUnreadable, "The configuration is not readable.\n"},
    {T::kCheckCharset, "Character set of the configuration"},
    {T::kCheckCharsetUtf8, "UTF-8 (texts converted to code page 437)"},
    {T::kCheckCharsetCp437, "code page 437"},
    {T::kCheckAnalysedDay, "Analysed day"},
    {T::kCheckMailerUnknown, "unknown value, a run fails"},
    {T::kCheckNoMailer, "(none)"},
    {T::kCheckNoRunLog, "(no run log)"},
    {T::kCheckSections, "Sections of the report"},
    {T::kCheckNodeSection, "node statistics"},
    {T::kCheckLineSections, ", line statistics, incoming and outgoing calls"},
    {T::kCheckBinkdSection, ", binkd statistics"},
    {T::kCheckSummarySection, ", summary"},
    {T::kCheckYes, "yes"},
    {T::kCheckNo, "no"},
    {T::kCheckBinkdOnlyWithBinkd, "no (only with MAILER BINKD)"},
    {T::kCheckCurrentDirectory, "(current directory)"},
    {T::kCheckLogOfLine, "%1 (line %2): "},
    {T::kCheckLogFigures, "%1 bytes, %2 lines and %3 sessions of the day"},
    {T::kCheckNoneInLayout, ", none in the layout of MAILER %1 (%2)"},
    {T::kCheckNotReadable, "not readable: %1"},
    {T::kCheckNotUsable, "not usable: %1"},
    {T::kCheckNotWritable, "not writable: %1"},
    {T::kCheckWritable, "writable"},
    {T::kCheckOwner, "owner %1:%2, mode %3"},
    {T::kCheckFileRead, "  read: %1\n"},
    {T::kCheckFilePassedOver, "  passed over: %1 (not part of the log %2)\n"},
    {T::kCheckFileRefused, "  not readable: %1 (%2)\n"},
    {T::kCheckTargetPassedOver, "passed over"},
    {T::kCheckTarget, "%1 into %2 %3"},
    {T::kCheckPacket, "packet"},
    {T::kCheckNetmail, "netmail"},
    {T::kCheckReport, "%1 (previous: %2), directory %3 %4"},
    {T::kCheckRunWouldWork, "A run would work.\n"},
    {T::kCheckRunWouldFail, "A run would fail.\n"},
}};

// Each table is indexed by the text: a row out of place (or one missing,
// which leaves a row of the first text at the end) fails the build.
constexpr bool InOrder(const ConsoleTextTable& table) {
  // Walks the rows and stops at the first whose key differs from its index. If the row of
  // kFileNotOfLog (1) were left out, kLogNotBackToYear (2) would move up to index 1 and the walk
  // would end there with 2 against 1. Only keys are compared: that the German and the English row
  // use the same %1 to %9 for the same values is a rule to keep by hand when a sentence changes.
  for (std::size_t i = 0; i < table.size(); ++i) {
    // The cast is needed because an enum class does not convert to a number by itself.
    if (static_cast<std::size_t>(table[i].text) != i) return false;
  }
  return true;
}
// ConsoleTextOf relies on this: it subscripts the table without looking at the key it finds, so a
// shifted row would show the wrong sentence at run time. Each table has its own assertion, so the
// build error names the one that is out of order.
static_assert(InOrder(kGerman), "kGerman is indexed by ConsoleText");
static_assert(InOrder(kEnglish), "kEnglish is indexed by ConsoleText");

}  // namespace

// Returns the wording with its marks still in it, as a view into the table and not a copy. Use it
// directly for texts without values; ConsoleSays builds on it for the others.
std::string_view ConsoleTextOf(ConsoleText text, Language language) {
  // English is the only language that is asked for by name; every other value falls to the German
  // table. A third language needs its own table, its own assertion and a case here.
  const ConsoleTextTable& table = language == Language::kEnglish ? kEnglish : kGerman;
  const auto index = static_cast<std::size_t>(text);
  // The bound catches kCount, whose index equals the table size, and any number cast to the
  // enumeration from outside its range. These give an empty view instead of a read past the end,
  // and ConsoleSays then returns an empty string.
  return index < table.size() ? table[index].words : std::string_view{};
}

// Fills the wording in one pass from left to right. With kCheckTarget in English, "%1 into %2 %3",
// and the values "packet", "/out" and "writable", the result is "packet into /out writable".
// Inserted values are not scanned again, so a file name that contains "%2" comes out unchanged. A
// mark may stand twice or in another order, and a value without a mark is left out. The result
// owns its bytes, so the values need to live only until the call returns.
std::string ConsoleSays(const Console& console, ConsoleText text,
                        std::initializer_list<std::string_view> values) {
  const std::string_view words = ConsoleTextOf(text, console.language);
  std::string out;
  // Room for the unfilled wording only, to spare the first reallocations; the string still grows
  // by itself when the values are longer than their marks.
  out.reserve(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    // At the last character there is no next one to read, so a zero byte stands in; it is no
    // digit, and a "%" at the very end is kept as text.
    const char next = i + 1 < words.size() ? words[i + 1] : '\0';
    // Turns the digit into an index from 0: "%1" gives 0 and "%9" gives 8. Anything else, "%0"
    // included, gives 9, which is no valid index for a list of up to nine values and so fails the
    // test below. Only one digit is read: "%12" is the first value followed by a "2".
    const std::size_t value = next >= '1' && next <= '9' ? static_cast<std::size_t>(next - '1') : 9;
    // Both conditions must hold, so a mark whose value was not passed stays visible in the output
    // rather than reading past the list.
    if (words[i] == '%' && value < values.size()) {
      out.append(values.begin()[value]);
      // Steps over the digit; the loop's own increment steps over the "%". Without this the digit
      // would appear after the value.
      ++i;
    } else {
      // Also takes a "%" that is no usable mark. With two values given, "%3" is copied in two
      // rounds, first the "%" and then the "3".
      out += words[i];
    }
  }
  return out;
}

}  // namespace zelto

/*
 * Builds link watches and turns them into text and exit codes. A run fills run.linkWatch through
 * WatchLinks, from the store's earlier days and the run's own statistics, and KeepLinkStates later
 * writes the resulting states through run.history, so the watch and an open store must both be
 * there by then. The --links command takes the other path: LinksRun reads the configuration,
 * NewestLinkWatch judges the newest recorded day from the store alone, and LinksText renders the
 * result. WatchMissing guards both paths and LinksCheckText, so that they give the same reason
 * when there is nothing to watch.
 */
#include "run/links.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "frame/calendar.h"
#include "frame/console.h"
#include "frame/failure.h"
#include "frame/text.h"
#include "history/links.h"
#include "run/history.h"
#include "run/stages.h"

namespace zelto {

namespace {

// The exit codes of --links, as monitoring plugins have them.
constexpr int kLinksGood = 0;
// The codes 0 to 2 must stay equal to the LinkHealth values: LinksText counts links by health and
// casts the code back to a LinkHealth.
constexpr int kLinksWarning = 1;
constexpr int kLinksCritical = 2;
constexpr int kLinksUnknown = 3;

// A language other than English gets the German text.
std::string Say(const Settings& settings, std::string_view german, std::string_view english) {
  return std::string(settings.language == Language::kEnglish ? english : german);
}

// The links the node expects. The configuration names none yet: the watch
// says so ("no expected links") rather than "all good".
ExpectedLinks ExpectedLinksOf(const Run& /*run*/) { return {}; }

// Why the node has no link watch; "" when it has one.
std::string WatchMissing(const Run& run, const ExpectedLinks& expected) {
  // The first obstacle found is the one reported. An unknown list is tested before an empty one,
  // so that a list that could not be learned is not shown as holding no links.
  const Settings& s = run.settings;
  if (s.MAILER != Dialect::kBinkd) return Say(s, "nur mit MAILER BINKD", "only with MAILER BINKD");
  if (s.historyOff) return Say(s, "keine Historie (HISTORY NONE)", "no history (HISTORY NONE)");
  if (!expected.known) {
    return Say(s, "Linkliste unbekannt: ", "link list unknown: ") + expected.unknownReason;
  }
  if (expected.links.empty()) {
    return Say(s, "keine erwarteten Links (BINKDCONFIG, LINK)",
               "no expected links (BINKDCONFIG, LINK)");
  }
  return {};
}

std::string StoreUnusable(const Run& run, const std::string& path, const Status& status) {
  return Say(run.settings, "Historie '", "history '") + path +
         Say(run.settings, "' nicht benutzbar: ", "' unusable: ") + status.Reason();
}

// Adds the analysed day's own link days to the histories of the days
// before it.
void AddOwnDay(LinkHistories& histories, LocalDate day, const Statistics& statistics) {
  // Without counted links the day is not marked as covered; otherwise a day nobody measured would
  // look like a day without sessions.
  if (!statistics.linksCounted) return;
  for (const auto& [address, linkDay] : statistics.linkDays) {
    AddLinkDay(histories.links[address], day, linkDay);
  }
  // oldestDay means something only once anyDay is set, so the first day is taken unconditionally.
  // A counted day without a single link entry still counts as covered.
  if (!histories.anyDay || day < histories.oldestDay) histories.oldestDay = day;
  histories.anyDay = true;
}

// The reason may be empty: NewestLinkWatch starts from such a watch and takes an empty reason to
// mean that nothing stands in the way.
LinkWatch Unknown(LocalDate day, std::string why) {
  LinkWatch watch;
  watch.day = day;
  watch.unknownReason = std::move(why);
  return watch;
}

const char* HealthWord(const Settings& s, LinkHealth health) {
  const bool english = s.language == Language::kEnglish;
  switch (health) {
    case LinkHealth::kCritical:
      return english ? "CRITICAL" : "KRITISCH";
    case LinkHealth::kWarning:
      return english ? "WARNING" : "WARNUNG";
    case LinkHealth::kGood:
      break;
  }
  return "OK";
}

// Both tables are indexed by the value of LinkReason, so a new reason needs an entry at the same
// place in each. The check against kLinkReasonCount turns a number outside the enum into an empty
// text.
const char* ReasonWords(const Settings& s, LinkReason reason) {
  static const char* const kGerman[] = {"",
                                        "falsches Passwort",
                                        "besetzt oder gesperrt",
                                        "Adresse unbekannt/nicht erlaubt",
                                        "keine Verbindung",
                                        "Zeitueberschreitung",
                                        "Session abgebrochen",
                                        "anderer Fehler"};
  static const char* const kEnglish[] = {"",
                                         "wrong password",
                                         "busy or locked",
                                         "no such address/not allowed",
                                         "could not connect",
                                         "timeout",
                                         "session cut off",
                                         "other"};
  const auto i = static_cast<std::size_t>(reason);
  if (i >= kLinkReasonCount) return "";
  return s.language == Language::kEnglish ? kEnglish[i] : kGerman[i];
}

// Text from a remote or from binkd, as a node name is shown: no byte below
// 32 reaches the console.
std::string Shown(std::string text) {
  for (char& c : text) {
    // The cast keeps bytes from 128 up, such as those of umlauts, out of the test: as a signed
    // char they would be negative and be replaced too.
    if (static_cast<unsigned char>(c) < 32) c = '?';
  }
  return text;
}

std::string StatusLine(const Settings& s, const LinkStatus& status) {
  const std::string address = NodeAddressText(status.link.address);
  // The widths are minimums: a longer address is shown whole and pushes the rest of its line to
  // the right.
  std::string line = Format("%-9s %-23s ", HealthWord(s, status.health), address.c_str());
  if (status.health == LinkHealth::kGood) {
    if (!status.everGood) return line + Say(s, "noch keine gute Session", "no good session yet");
    line += Say(s, "letzte gute Session ", "last good session ") + DateText(status.lastGoodDay);
    // A negative second means that the time of day is not known; the line then ends with the date.
    // Otherwise 45296 gives 45296 / 3600 = 12 and 754 % 60 = 34, shown as 12:34.
    if (status.lastGoodSecond >= 0) {
      const auto second = status.lastGoodSecond;
      line +=
          Format(" %02d:%02d", static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60));
    }
    return line;
  }
  // The two languages share one argument list, so both formats must keep the order and types of
  // their placeholders: an int, then a long long.
  line += Format(Say(s, "%d Tage ruhig, %lld Fehlversuche", "%d days quiet, %lld failed").c_str(),
                 status.quietDays, static_cast<long long>(status.failedSince));
  if (status.mainReason != LinkReason::kNone) {
    line += std::string(", ") + ReasonWords(s, status.mainReason);
    if (!status.reasonText.empty()) line += " (" + Shown(status.reasonText) + ")";
  }
  return line;
}

}  // namespace

std::string LinksText(const Settings& s, const LinkWatch& watch, int& code) {
  if (!watch.known) {
    code = kLinksUnknown;
    return Say(s, "LINKS UNBEKANNT - ", "LINKS UNKNOWN - ") + watch.unknownReason + "\n";
  }
  int counts[3] = {0, 0, 0};
  for (const LinkStatus& status : watch.links) ++counts[static_cast<int>(status.health)];
  // The worst link decides, however many are better: one critical link beside two warnings gives
  // code 2 and a first line with CRITICAL.
  code = counts[2] > 0 ? kLinksCritical : counts[1] > 0 ? kLinksWarning : kLinksGood;
  const LinkHealth worst = static_cast<LinkHealth>(code);
  std::string text =
      "LINKS " + std::string(HealthWord(s, worst)) + " - " + DateText(watch.day) + ": " +
      Format(Say(s, "%d kritisch, %d Warnung, %d gut", "%d critical, %d warning, %d good").c_str(),
             counts[2], counts[1], counts[0]) +
      "\n";
  for (const LinkStatus& status : watch.links) text += StatusLine(s, status) + "\n";
  return text;
}

LinkWatch DayLinkWatch(const Run& run, const ExpectedLinks& expected) {
  const LocalDate day = LocalDateOf(AnalysedDayInstant(run));
  const std::string missing = WatchMissing(run, expected);
  if (!missing.empty()) return Unknown(day, missing);
  // The days before the analysed one from the store as it is (a store not
  // made yet holds none); the analysed day from this run's logs, which the
  // store may hold from an earlier run already.
  LinkHistories histories;
  const std::string path = HistoryPath(run);
  OpenedStore opened = OpenHistory(path, StoreMode::kReadOnly);
  if (opened.store) {
    // Loading stops at the day before, because AddOwnDay adds the analysed day from this run: for
    // 5 March the store gives the days up to 4 March. Loading 5 March as well could count its
    // sessions twice.
    const Status read = LoadLinkHistories(*opened.store, AddDays(day, -1), histories);
    if (!read.ok()) return Unknown(day, StoreUnusable(run, path, read));
  } else if (opened.status.error != ENOENT) {
    // Only a store that does not exist counts as an empty history. With other errors the earlier
    // days may exist unseen, and judging from one day alone could report long quiet links wrongly.
    return Unknown(day, StoreUnusable(run, path, opened.status));
  }
  AddOwnDay(histories, day, run.statistics);
  return EvaluateLinks(expected.links, histories, day);
}

// With another mailer run.linkWatch is left as it is. An unknown watch is no failure of the stage
// either: its reason travels in the watch.
Outcome WatchLinks(Run& run) {
  if (run.settings.MAILER == Dialect::kBinkd) {
    run.linkWatch = DayLinkWatch(run, ExpectedLinksOf(run));
  }
  return Outcome::kDone;
}

Outcome KeepLinkStates(Run& run) {
  const bool completeDay = run.yesterday || run.analysedDay != 0;
  // A run for today is left out, since its figures can still change. The states go through
  // run.history, the store this run already holds, and not through the read-only one that
  // DayLinkWatch opened for itself.
  if (!completeDay || !run.linkWatch || !run.linkWatch->known || !run.history) {
    return Outcome::kDone;
  }
  const Status kept = UpdateLinkStates(*run.history, *run.linkWatch, run.linkChanges);
  if (!kept.ok()) {
    const std::string path = HistoryPath(run);
    ShowFailure(ChannelsOf(run),
                {Say(run.settings, "\nIch kann die Zustaende der Links nicht in der Historie '",
                     "\nI cannot keep the states of the links in the history '") +
                     path + "' !?!\n",
                 std::nullopt, "cannot keep link states in history '" + path + "'", kept.Reason()});
  }
  return Outcome::kDone;
}

LinkWatch NewestLinkWatch(const Run& run, const ExpectedLinks& expected) {
  // Today is only a stand-by date, for a watch that stays unknown before a recorded day is found;
  // NewestLinkDay puts the real day in its place.
  LinkWatch watch = Unknown(LocalDateOf(run.clock.now()), WatchMissing(run, expected));
  if (!watch.unknownReason.empty()) return watch;
  const std::string path = HistoryPath(run);
  OpenedStore opened = OpenHistory(path, StoreMode::kReadOnly);
  LinkHistories histories;
  bool found = false;
  // Each step runs only if the one before succeeded, and one status carries the first failure to
  // the end. The store is used again only when a day was found, which implies that it was opened.
  Status status = opened.status;
  if (opened.store) status = NewestLinkDay(*opened.store, watch.day, found);
  if (status.ok() && found) status = LoadLinkHistories(*opened.store, watch.day, histories);
  if (!status.ok()) {
    // Unlike in DayLinkWatch, a store that does not exist makes the watch unknown, as there is no
    // day from this run to judge instead.
    watch.unknownReason = StoreUnusable(run, path, status);
  } else if (!found) {
    watch.unknownReason =
        Say(run.settings, "die Historie '", "the history '") + path +
        Say(run.settings, "' enthaelt noch keinen Tag mit Links", "' holds no day with links yet");
  } else {
    watch = EvaluateLinks(expected.links, histories, watch.day);
  }
  return watch;
}

int LinksRun(Run& run) {
  // The copy silences the console while the configuration is read, so that the status line stays
  // the first thing on the output; run.console keeps its stream for the text at the end.
  Console quiet = run.console;
  quiet.out = nullptr;
  const Status read = ReadConfigurationFile(run.configFileName, run.settings, quiet);
  // Starting from unknown makes an unreadable configuration end with code 3; on the other path
  // LinksText sets the code.
  int code = kLinksUnknown;
  std::string text;
  if (!read.ok()) {
    ShowFailure({quiet, run.settings, run.clock},
                ConfigurationUnreadable(quiet, run.configFileName, read));
    text = "LINKS UNKNOWN - " + run.configFileName + ": " + read.Reason() + "\n";
  } else {
    // Reads and shows only: no run log, no lock, no store written.
    run.settings.runLogEnabled = false;
    // This precedes the watch because HistoryPath may derive the store's path from the report's
    // name.
    PlaceReportFiles(run);
    text = LinksText(run.settings, NewestLinkWatch(run, ExpectedLinksOf(run)), code);
  }
  if (run.console.out != nullptr) std::fputs(text.c_str(), run.console.out);
  return code;
}

std::string LinksCheckText(const Run& run) {
  const ExpectedLinks expected = ExpectedLinksOf(run);
  const std::string missing = WatchMissing(run, expected);
  if (!missing.empty())
    return Say(run.settings, "keine Link-Ueberwachung: ", "no link watch: ") + missing;
  std::size_t fromLink = 0;
  std::string files;
  for (const ExpectedLink& link : expected.links) {
    if (link.source == "LINK") {
      ++fromLink;
      continue;
    }
    // Cutting at the last colon drops a trailing line number but keeps colons within the path:
    // "/etc/binkd.cfg:12" becomes "/etc/binkd.cfg". A source without a colon stays whole.
    const std::string file = link.source.substr(0, link.source.rfind(':'));
    if (files.find(file) == std::string::npos) files += (files.empty() ? "" : ", ") + file;
  }
  std::string text = Format(Say(run.settings, "%zu erwartete Links", "%zu expected links").c_str(),
                            expected.links.size());
  // The bracket opened here is closed by the return, after the optional files: "5 expected links
  // (2 from LINK, the others from /etc/binkd.cfg)".
  text += Format(Say(run.settings, " (%zu aus LINK", " (%zu from LINK").c_str(), fromLink);
  if (!files.empty()) text += Say(run.settings, ", die anderen aus ", ", the others from ") + files;
  return text + ")";
}

}  // namespace zelto

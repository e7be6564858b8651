// The run's link watch: the expected links evaluated from the history and
// the analysed day, the states kept for alerts, the --links command and what
// --check says of it.
#pragma once

#include <string>

#include "run/outcome.h"
#include "run/run.h"

namespace zelto {

// The watch of the analysed day, in run.linkWatch (MAILER BINKD only): the
// history's link days before the day (the store opened read-only) and the
// day's own from the analysis. Not known, with the reason, without a history
// or a usable store, when the link list is unknown or holds no link.
Outcome WatchLinks(Run& run);

// The watch of the analysed day from these expected links (WatchLinks
// without reading the link list).
LinkWatch DayLinkWatch(const Run& run, const ExpectedLinks& expected);

// The watch of the newest day recorded with link figures (--links).
LinkWatch NewestLinkWatch(const Run& run, const ExpectedLinks& expected);

// What --links shows of a watch: a first line as monitoring plugins write
// it ("LINKS CRITICAL - ..."), then a line per link; `code` the exit code.
std::string LinksText(const Settings& settings, const LinkWatch& watch, int& code);

// After the day is recorded, on a run for a complete day (-Y, --date) with
// a known watch: keeps each link's state in the store and puts the links
// whose state changed into run.linkChanges. A store that fails is a warning.
Outcome KeepLinkStates(Run& run);

// --links: the link table of the newest day recorded with link figures, on
// the console; the store read-only, no lock, nothing written or posted. The
// exit code of a monitoring plugin: 0 all good, 1 a link in trouble, 2 a
// critical link, 3 unknown.
int LinksRun(Run& run);

// The --check line of the link watch: whether it works, how many links it
// expects from where, or why not.
std::string LinksCheckText(const Run& run);

}  // namespace zelto

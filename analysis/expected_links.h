// The links a node expects: the nodes of binkd's configuration that have a
// password (binkd's "node" lines, following its "include" lines), and the
// LINK entries of zelto's configuration.
#pragma once

#include <string>

#include "analysis/links.h"
#include "frame/configuration.h"

namespace zelto {

struct Console;

// Reads settings.BINKDCONFIG (when set) and adds settings.LINK. A LINK
// entry's rule wins over the default rule for the same address. Odd lines
// of binkd's files are warned about as "FILE:LINE: WHAT" and passed over; a
// line is never shown, since a node line holds a password. A file that
// cannot be read, or an include loop, makes the list unknown, with the file
// and the reason.
ExpectedLinks ReadExpectedLinks(const Settings& settings, Console& console);

}  // namespace zelto

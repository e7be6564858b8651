// Reading the mailer logs of the MAILERLOG list: the lines of the analysed
// day, prepared, go to the reader of the configured dialect.
#pragma once

namespace zelto {

struct Run;

// Makes the line rows of every MAILERLOG entry and follows every session of
// the analysed day in the logs into the statistics and run totals.
void AnalyseMailerLogs(Run& run);

}  // namespace zelto

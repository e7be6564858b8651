// What the outputs beside the report (JSON, the HTML page) are rendered
// from: the report model, the day or period it covers, the node, and the
// exact counts behind the model's half-hour cells. A renderer formats what
// the view holds and computes no figure of its own.
#pragma once

#include <string>

#include "analysis/statistics.h"
#include "frame/calendar.h"
#include "frame/configuration.h"
#include "report/model.h"
#include "report/period_model.h"

namespace zelto {

enum class SpanKind { kDay, kWeek, kMonth, kRange };

// The day or the period of the report: its local calendar days and its
// bounds as instants. A day runs from local midnight to local midnight, so a
// day on which the clocks change has 23 or 25 hours and its two bounds
// different offsets.
struct OutputSpan {
  SpanKind kind = SpanKind::kDay;
  // "2026-03-29" for a day; a period's key: "2026-W13", "2026-03",
  // "2026-03-01_2026-03-15".
  std::string key;
  DayRange days{};  // first and last local date (the same for a day)
  // Local midnight at the start of the first day, and local midnight after
  // the last one (the exclusive end), ISO 8601 with their offsets:
  // "2026-03-29T00:00:00+01:00", "2026-03-30T00:00:00+02:00".
  std::string start;
  std::string end;
  // A day: the logs reach back before its first minute, and it is over with
  // every session begun on it ended. A period: no day missing or partial.
  bool complete = false;
};

struct OutputView {
  const ReportModel& model;
  // The tables behind model.nodes and model.lines, row for row: each row's
  // `cells` are the exact sessions begun in each half hour, incoming and
  // outgoing apart (the model's cells stop at "two or more").
  const StatTable& nodeCounts;
  const StatTable& lineCounts;
  OutputSpan span;
  // SYSOP, ORIGIN (code page 437, as configured), which sections are on,
  // and the report's language.
  const Settings& settings;
  // The node's own FidoNet address, as its posting entries name it (the
  // first ECHOAREA entry's, else the first ANNAME entry's sender); "" when
  // none names one.
  std::string nodeAddress;
  std::string generated;  // the moment of the run, ISO 8601 with its offset
  // A period report's own figures (its model is `model`); none for a day.
  const PeriodModel* period = nullptr;
};

}  // namespace zelto

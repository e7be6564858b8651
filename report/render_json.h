// The report's figures as JSON, for monitoring and for anything else that
// parses them: exact integers where the text report rounds (bytes, not
// "1.2M"), half-hour cells with their exact counts each way, keys in English
// and texts in UTF-8. The schema is described in docs/zelto-json.md; its
// version changes only when a key changes its meaning or goes away.
#pragma once

#include <string>

#include "report/output_view.h"

namespace zelto {

inline constexpr int kJsonSchemaVersion = 1;

// The JSON document of the view, indented by two blanks, ending in a line
// end.
std::string RenderJson(const OutputView& view);

// "HH:MM" of the centre of half-hour cell 0-47 ("00:00", "00:30", ...,
// "23:30"): the cells are centred on the full and half hours.
std::string HalfHourLabel(std::size_t cell);

}  // namespace zelto

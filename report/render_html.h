// The report as one self-contained HTML page.
#pragma once

#include <string>

#include "report/output_view.h"

namespace zelto {

// The page of the view, UTF-8.
std::string RenderHtml(const OutputView& view);

}  // namespace zelto

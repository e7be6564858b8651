#include "report/render_html.h"

#include "frame/console.h"

namespace zelto {

// A first page: the summary alone, until the page with its tables and
// charts takes its place.
std::string RenderHtml(const OutputView& view) {
  const SummaryFigures& s = view.model.summary;
  return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>zelto " + view.span.key +
         "</title></head><body><p>" + std::to_string(s.sessions) + " " +
         std::to_string(s.bytesReceived) + " " + std::to_string(s.bytesSent) +
         "</p></body></html>\n";
}

}  // namespace zelto

// Report body filter: whatever the report file holds, the message text gets
// no NUL and no LF, every kept line ends with one CR and has no trailing
// white space, and the kept lines are the report's own lines in their order;
// without section digits nothing is left out. The input's first line is the
// entry's options text, the rest the report.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "delivery/body_filter.h"
#include "frame/files.h"
#include "frame/text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto;
  using fuzz::Expect;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos || newline + 1 >= input.size()) return 0;
  const std::string options(input.substr(0, std::min<std::size_t>(newline, 16)));
  std::string report(input.substr(newline + 1));

  // The lines the report reads as: pieces of a 1024-byte line buffer.
  std::vector<std::string> pieces;
  {
    FilePtr file(fmemopen(report.data(), report.size(), "rb"));
    Expect(file != nullptr, "fmemopen");
    std::string piece;
    while (ReadLinePiece(file.get(), piece)) {
      TrimRight(piece);
      pieces.push_back(piece + '\r');
    }
  }

  char* buffer = nullptr;
  std::size_t length = 0;
  FilePtr message(open_memstream(&buffer, &length));
  FilePtr file(fmemopen(report.data(), report.size(), "rb"));
  Expect(CopyReportBody(file.get(), message.get(), options), "copy reported a failure");
  message.reset();
  const std::string text(buffer, length);
  std::free(buffer);

  Expect(text.find('\0') == std::string::npos, "NUL in the message text");
  Expect(text.find('\n') == std::string::npos, "LF in the message text");
  Expect(text.empty() || text.back() == '\r', "message text not ended by CR");
  if (options.find_first_of("1234") == std::string::npos) {
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    Expect(text == all, "a line was lost or changed without a section option");
    return 0;
  }
  // The output is made of whole report lines, in order: some choice of kept
  // pieces spells it (a line may hold a CR of its own, so the text positions
  // that a choice can reach are followed as a set).
  std::set<std::size_t> reached = {0};
  for (const std::string& piece : pieces) {
    std::set<std::size_t> next = reached;
    for (std::size_t at : reached) {
      if (text.compare(at, piece.size(), piece) == 0) next.insert(at + piece.size());
    }
    reached.swap(next);
  }
  Expect(reached.count(text.size()) == 1, "message text is not a selection of report lines");
  return 0;
}

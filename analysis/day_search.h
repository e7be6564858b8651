// The search for the day text (" 30 Nov ") in a block of a mailer log: the
// hot loop of a run, since nearly every byte of a big log belongs to another
// day. It looks for the two rarest bytes of the text at their distance (the
// day's last digit and the month's last letter; log text is full of blanks
// and of the digits 0 to 5) and compares the whole text only where both fit.
// The block is tested 32 bytes at a time with AVX2 where the processor has
// it, 16 at a time with SSE2 on other x86-64 processors, and with the C
// library's memchr elsewhere; the program itself is built for the baseline
// x86-64, the AVX2 code alone is compiled for AVX2 and chosen at run time.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelto {

enum class SearchPath { kPortable, kSse2, kAvx2 };

// The fastest path that this processor can run.
SearchPath BestSearchPath();

// Makes FindDayText use `path` from now on (tests and fuzz targets run every
// path in turn); a path that the processor cannot run falls back to the best
// one it can. Returns the path now in use.
SearchPath UseSearchPath(SearchPath path);

// The first occurrence of `text` in data[0, size), or nullptr; an empty text
// is found at data.
const char* FindDayText(const char* data, std::size_t size, std::string_view text);

}  // namespace zelto

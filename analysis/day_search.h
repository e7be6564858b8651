// The search for the day text (" 30 Nov ") in a block of a mailer log: the
// hot loop of a run, since nearly every byte of a big log belongs to another
// day. It looks for the two rarest bytes of the text at their distance (the
// day's last digit and the month's last letter; log text is full of blanks
// and of the digits 0 to 5) and compares the whole text only where both fit.
// The candidates are tested 64 at a time (frame/scan.h).
#pragma once

#include <cstddef>
#include <string_view>

#include "frame/scan.h"

namespace zelto {

// The first occurrence of `text` in data[0, size), or nullptr; an empty text
// is found at data.
const char* FindDayText(const char* data, std::size_t size, std::string_view text);

// FindDayText on the kernels of one twin (scan::Scalar, scan::Sse2,
// scan::Avx2), so that the tests compare the twins. FindDayText takes Avx2
// where the processor has it, else the best twin of the build.
template <typename Scan>
const char* FindDayTextWith(const char* data, std::size_t size, std::string_view text);

}  // namespace zelto

#include "analysis/day_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zelto {

namespace {

// The day text and the offsets of the two bytes tested before the whole text:
// in " 15 Nov " the day's last digit (2) and the month's last letter (6). A
// last digit is shared by three or four days of a month, whose lines are
// then candidates too; the first digit 3 is shared by two, so for the 30th
// and 31st the first digit (1) is tested instead. Other texts (the search
// works for any) use the bytes at the same places from each end, or both
// ends of a short one.
struct Needle {
  const char* text;
  std::size_t size;
  std::size_t a;
  std::size_t b;
  std::uint64_t word;  // the text as one 8-byte word, when it has 8 bytes
};

Needle MakeNeedle(std::string_view text) {
  Needle n{text.data(), text.size(), 0, 0, 0};
  n.b = n.size >= 3 ? n.size - 2 : n.size - 1;
  n.a = n.b >= 3 ? 2 : n.b - 1;
  if (n.size == 8 && text[1] == '3') n.a = 1;
  if (n.size == 8) std::memcpy(&n.word, text.data(), 8);
  return n;
}

// Whether the whole text stands at p (both probe bytes already fit there).
inline bool MatchesAt(const char* p, const Needle& n) {
  if (n.size == 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    return word == n.word;
  }
  return std::memcmp(p, n.text, n.size) == 0;
}

// Candidates from i to the end, one at a time: the tail of a vector search.
const char* FindFrom(const char* data, std::size_t i, std::size_t size, const Needle& n) {
  for (; i + n.size <= size; ++i) {
    if (data[i + n.b] == n.text[n.b] && data[i + n.a] == n.text[n.a] && MatchesAt(data + i, n)) {
      return data + i;
    }
  }
  return nullptr;
}

// 64 candidates a round, each with room for the whole text: the probe bytes
// of all of them in one mask, which nearly always is empty.
template <typename Scan>
const char* FindWith(const char* data, std::size_t size, const Needle& n) {
  std::size_t i = 0;
  for (; i + n.size + 63 <= size; i += 64) {
    std::uint64_t mask =
        Scan::BothEqual64(data + i + n.a, n.text[n.a], data + i + n.b, n.text[n.b]);
    for (; mask != 0; mask &= mask - 1) {
      const char* p = data + i + static_cast<std::size_t>(std::countr_zero(mask));
      if (MatchesAt(p, n)) return p;
    }
  }
  return FindFrom(data, i, size, n);
}

}  // namespace

template <typename Scan>
const char* FindDayTextWith(const char* data, std::size_t size, std::string_view text) {
  if (text.empty()) return data;
  if (text.size() > size) return nullptr;
  if (text.size() == 1) return static_cast<const char*>(std::memchr(data, text[0], size));
  return FindWith<Scan>(data, size, MakeNeedle(text));
}

template const char* FindDayTextWith<scan::Scalar>(const char*, std::size_t, std::string_view);
#if ZELTO_SCAN_SSE2
template const char* FindDayTextWith<scan::Sse2>(const char*, std::size_t, std::string_view);
#endif

const char* FindDayText(const char* data, std::size_t size, std::string_view text) {
  return FindDayTextWith<scan::Best>(data, size, text);
}

}  // namespace zelto

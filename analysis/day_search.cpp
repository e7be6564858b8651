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

// The first round of 64 candidates from i that holds one, each candidate with
// room for the whole text; nearly every round holds none. Its mask is left
// in `mask`; `last` when there is no such round. Kept apart from the
// comparing of candidates, so that the loop keeps its registers.
template <typename Scan>
[[gnu::noinline]] std::size_t NextCandidates(const char* data, std::size_t i, std::size_t last,
                                             char a, std::size_t atA, char b, std::size_t atB,
                                             std::uint64_t& mask) {
  for (; i < last; i += 64) {
    mask = Scan::BothEqual64(data + i + atA, a, data + i + atB, b);
    if (mask != 0) return i;
  }
  return last;
}

#if ZELTO_SCAN_AVX2
// The same loop compiled for AVX2, so that its kernels run inline.
template <>
[[gnu::noinline, gnu::target("avx2")]] std::size_t NextCandidates<scan::Avx2>(
    const char* data, std::size_t i, std::size_t last, char a, std::size_t atA, char b,
    std::size_t atB, std::uint64_t& mask) {
  for (; i < last; i += 64) {
    mask = scan::Avx2::BothEqual64(data + i + atA, a, data + i + atB, b);
    if (mask != 0) return i;
  }
  return last;
}
#endif

template <typename Scan>
const char* FindWith(const char* data, std::size_t size, const Needle& n) {
  if (n.size + 63 > size) return FindFrom(data, 0, size, n);
  // The first round that does not fit: every round from i <= size - n.size - 63 does.
  const std::size_t last = ((size - n.size - 63) / 64 + 1) * 64;
  std::size_t i = 0;
  std::uint64_t mask = 0;
  while ((i = NextCandidates<Scan>(data, i, last, n.text[n.a], n.a, n.text[n.b], n.b, mask)) <
         last) {
    for (; mask != 0; mask &= mask - 1) {
      const char* p = data + i + static_cast<std::size_t>(std::countr_zero(mask));
      if (MatchesAt(p, n)) return p;
    }
    i += 64;
  }
  return FindFrom(data, last, size, n);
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
#if ZELTO_SCAN_AVX2
template const char* FindDayTextWith<scan::Avx2>(const char*, std::size_t, std::string_view);
#endif

const char* FindDayText(const char* data, std::size_t size, std::string_view text) {
#if ZELTO_SCAN_AVX2
  if (scan::HasAvx2()) return FindDayTextWith<scan::Avx2>(data, size, text);
#endif
  return FindDayTextWith<scan::Best>(data, size, text);
}

}  // namespace zelto

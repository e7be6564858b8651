#include "analysis/day_search.h"

#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The C library's memchr (vectorised on every common machine) finds the
// month's letter; the other probe byte and the whole text are tested there.
const char* FindPortable(const char* data, std::size_t size, const Needle& n) {
  std::size_t i = 0;
  while (i + n.size <= size) {
    const std::size_t candidates = size - n.size - i + 1;
    const void* hit = std::memchr(data + i + n.b, n.text[n.b], candidates);
    if (hit == nullptr) return nullptr;
    i = static_cast<std::size_t>(static_cast<const char*>(hit) - data) - n.b;
    if (data[i + n.a] == n.text[n.a] && MatchesAt(data + i, n)) return data + i;
    ++i;
  }
  return nullptr;
}

#if defined(__x86_64__)

const char* FindSse2(const char* data, std::size_t size, const Needle& n) {
  const __m128i wantA = _mm_set1_epi8(n.text[n.a]);
  const __m128i wantB = _mm_set1_epi8(n.text[n.b]);
  std::size_t i = 0;
  // Each of the 16 candidates from i has room for the whole text.
  for (; i + n.size + 15 <= size; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + n.a));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + n.b));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, wantA), _mm_cmpeq_epi8(y, wantB))));
    while (mask != 0) {
      const char* p = data + i + static_cast<unsigned>(__builtin_ctz(mask));
      if (MatchesAt(p, n)) return p;
      mask &= mask - 1;
    }
  }
  return FindFrom(data, i, size, n);
}

// Bytes that are a candidate among the 32 from p: both probe bytes fit.
__attribute__((target("avx2"))) inline __m256i Avx2Candidates(const char* p, const Needle& n,
                                                              __m256i wantA, __m256i wantB) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n.a));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + n.b));
  return _mm256_and_si256(_mm256_cmpeq_epi8(x, wantA), _mm256_cmpeq_epi8(y, wantB));
}

__attribute__((target("avx2"))) inline std::uint64_t Avx2Mask(__m256i low, __m256i high) {
  return static_cast<unsigned>(_mm256_movemask_epi8(low)) |
         std::uint64_t{static_cast<unsigned>(_mm256_movemask_epi8(high))} << 32;
}

__attribute__((target("avx2"))) const char* FindAvx2(const char* data, std::size_t size,
                                                     const Needle& n) {
  const __m256i wantA = _mm256_set1_epi8(n.text[n.a]);
  const __m256i wantB = _mm256_set1_epi8(n.text[n.b]);
  std::size_t i = 0;
  // 128 candidates per round, each with room for the whole text; nearly
  // every round has none, which one test of the four parts together shows.
  for (; i + n.size + 127 <= size; i += 128) {
    const __m256i a = Avx2Candidates(data + i, n, wantA, wantB);
    const __m256i b = Avx2Candidates(data + i + 32, n, wantA, wantB);
    const __m256i c = Avx2Candidates(data + i + 64, n, wantA, wantB);
    const __m256i d = Avx2Candidates(data + i + 96, n, wantA, wantB);
    if (_mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d)),
                           _mm256_set1_epi8(-1))) {
      continue;
    }
    for (const auto& [mask0, offset] :
         {std::pair(Avx2Mask(a, b), std::size_t{0}), std::pair(Avx2Mask(c, d), std::size_t{64})}) {
      for (std::uint64_t mask = mask0; mask != 0; mask &= mask - 1) {
        const char* p = data + i + offset + static_cast<unsigned>(__builtin_ctzll(mask));
        if (MatchesAt(p, n)) return p;
      }
    }
  }
  return FindFrom(data, i, size, n);
}

#endif

SearchPath Supported(SearchPath path) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (path == SearchPath::kAvx2 && !__builtin_cpu_supports("avx2")) return SearchPath::kSse2;
  return path;
#else
  (void)path;
  return SearchPath::kPortable;
#endif
}

SearchPath& PathInUse() {
  static SearchPath path = Supported(SearchPath::kAvx2);
  return path;
}

}  // namespace

SearchPath BestSearchPath() { return Supported(SearchPath::kAvx2); }

SearchPath UseSearchPath(SearchPath path) { return PathInUse() = Supported(path); }

const char* FindDayText(const char* data, std::size_t size, std::string_view text) {
  if (text.empty()) return data;
  if (text.size() > size) return nullptr;
  if (text.size() == 1) return static_cast<const char*>(std::memchr(data, text[0], size));
  const Needle needle = MakeNeedle(text);
  switch (PathInUse()) {
#if defined(__x86_64__)
    case SearchPath::kAvx2:
      return FindAvx2(data, size, needle);
    case SearchPath::kSse2:
      return FindSse2(data, size, needle);
#endif
    default:
      return FindPortable(data, size, needle);
  }
}

}  // namespace zelto

// Byte masks over short runs of bytes: the kernels of the searches through
// big mailer logs (the day text, the newlines, a change of month) and of
// the field splitting of a log line (blanks, colons). Each kernel answers
// for a fixed run of 16 or 64 bytes with one bit per byte (bit i: the byte
// at i), so the loops around it stay plain code. Every kernel has twins
// that give the same bits: Scalar, byte by byte, built everywhere; Sse2,
// which every x86-64 processor runs; and Avx2, for the two searches that
// pass over nearly every byte of a big log, taken where the processor has it
// (HasAvx2). This file is the one place that uses processor intrinsics;
// building with ZELTO_NO_INTRINSICS defined (CMake: -DZELTO_INTRINSICS=OFF)
// leaves them out, and the scalar twins serve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && !defined(ZELTO_NO_INTRINSICS)
#define ZELTO_SCAN_SSE2 1
#include <emmintrin.h>
#else
#define ZELTO_SCAN_SSE2 0
#endif

#if ZELTO_SCAN_SSE2 && defined(__x86_64__) && defined(__GNUC__)
#define ZELTO_SCAN_AVX2 1
#include <immintrin.h>
#else
#define ZELTO_SCAN_AVX2 0
#endif

namespace zelto::scan {

// Byte by byte; reads exactly the bytes that the kernel names.
struct Scalar {
  // Bit i (i < 16): p[i] is `value`.
  static std::uint32_t Equal16(const char* p, char value) {
    std::uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) mask |= std::uint32_t{p[i] == value} << i;
    return mask;
  }

  // Bit i (i < 64): p[i] is `value`.
  static std::uint64_t Equal64(const char* p, char value) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= std::uint64_t{p[i] == value} << i;
    return mask;
  }

  // Whether one of the 64 bytes from p is a NUL byte.
  static bool HasNul64(const char* p) { return std::memchr(p, '\0', 64) != nullptr; }

  // Bit i (i < 64): x[i] is `a` and y[i] is `b`.
  static std::uint64_t BothEqual64(const char* x, char a, const char* y, char b) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= std::uint64_t{x[i] == a && y[i] == b} << i;
    return mask;
  }

  // Bit i (i < 64): x[i] is `a` and y[i] is not `b`.
  static std::uint64_t EqualNotEqual64(const char* x, char a, const char* y, char b) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= std::uint64_t{x[i] == a && y[i] != b} << i;
    return mask;
  }
};

#if ZELTO_SCAN_SSE2
// 16 bytes a register. The 64-byte kernels that nearly always find nothing
// (the day text, a change of month) combine their four registers first, so
// that an empty run costs one mask extraction.
struct Sse2 {
  static std::uint32_t Equal16(const char* p, char value) {
    return Bits(_mm_cmpeq_epi8(Load(p), _mm_set1_epi8(value)));
  }

  static std::uint64_t Equal64(const char* p, char value) {
    const __m128i v = _mm_set1_epi8(value);
    return Join(_mm_cmpeq_epi8(Load(p), v), _mm_cmpeq_epi8(Load(p + 16), v),
                _mm_cmpeq_epi8(Load(p + 32), v), _mm_cmpeq_epi8(Load(p + 48), v));
  }

  // The smallest of the 64 bytes is a NUL byte.
  static bool HasNul64(const char* p) {
    const __m128i least =
        _mm_min_epu8(_mm_min_epu8(Load(p), Load(p + 16)), _mm_min_epu8(Load(p + 32), Load(p + 48)));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
  }

  static std::uint64_t BothEqual64(const char* x, char a, const char* y, char b) {
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    return Sparse(Both(x, va, y, vb), Both(x + 16, va, y + 16, vb), Both(x + 32, va, y + 32, vb),
                  Both(x + 48, va, y + 48, vb));
  }

  static std::uint64_t EqualNotEqual64(const char* x, char a, const char* y, char b) {
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    return Sparse(ButNot(x, va, y, vb), ButNot(x + 16, va, y + 16, vb),
                  ButNot(x + 32, va, y + 32, vb), ButNot(x + 48, va, y + 48, vb));
  }

 private:
  static __m128i Load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  // The bytes from x that equal a where those from y equal b (or not).
  static __m128i Both(const char* x, __m128i a, const char* y, __m128i b) {
    return _mm_and_si128(_mm_cmpeq_epi8(Load(x), a), _mm_cmpeq_epi8(Load(y), b));
  }
  static __m128i ButNot(const char* x, __m128i a, const char* y, __m128i b) {
    return _mm_andnot_si128(_mm_cmpeq_epi8(Load(y), b), _mm_cmpeq_epi8(Load(x), a));
  }
  static std::uint32_t Bits(__m128i x) { return static_cast<std::uint32_t>(_mm_movemask_epi8(x)); }
  static std::uint64_t Join(__m128i a, __m128i b, __m128i c, __m128i d) {
    return std::uint64_t{Bits(a)} | std::uint64_t{Bits(b)} << 16 | std::uint64_t{Bits(c)} << 32 |
           std::uint64_t{Bits(d)} << 48;
  }
  static std::uint64_t Sparse(__m128i a, __m128i b, __m128i c, __m128i d) {
    if (Bits(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
    return Join(a, b, c, d);
  }
};

using Best = Sse2;
#endif

#if ZELTO_SCAN_AVX2
// 32 bytes a register, for the two searches that pass over nearly every byte
// of a big log (the day text, a change of month): most x86-64 processors
// since 2013 have AVX2, and there it halves the work of those searches. Its
// kernels are compiled for AVX2 alone, so the loops that use them are too
// (gnu::target("avx2")), and a search takes them only when HasAvx2().
struct Avx2 {
  [[gnu::target("avx2")]] static std::uint32_t Equal16(const char* p, char value) {
    return Sse2::Equal16(p, value);
  }

  [[gnu::target("avx2")]] static std::uint64_t Equal64(const char* p, char value) {
    const __m256i v = _mm256_set1_epi8(value);
    return Join(_mm256_cmpeq_epi8(Load(p), v), _mm256_cmpeq_epi8(Load(p + 32), v));
  }

  [[gnu::target("avx2")]] static bool HasNul64(const char* p) {
    const __m256i least = _mm256_min_epu8(Load(p), Load(p + 32));
    return _mm256_movemask_epi8(_mm256_cmpeq_epi8(least, _mm256_setzero_si256())) != 0;
  }

  [[gnu::target("avx2")]] static std::uint64_t BothEqual64(const char* x, char a, const char* y,
                                                           char b) {
    const __m256i va = _mm256_set1_epi8(a);
    const __m256i vb = _mm256_set1_epi8(b);
    return Sparse(Both(x, va, y, vb), Both(x + 32, va, y + 32, vb));
  }

  [[gnu::target("avx2")]] static std::uint64_t EqualNotEqual64(const char* x, char a, const char* y,
                                                               char b) {
    const __m256i va = _mm256_set1_epi8(a);
    const __m256i vb = _mm256_set1_epi8(b);
    return Sparse(ButNot(x, va, y, vb), ButNot(x + 32, va, y + 32, vb));
  }

 private:
  [[gnu::target("avx2")]] static __m256i Load(const char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  [[gnu::target("avx2")]] static __m256i Both(const char* x, __m256i a, const char* y, __m256i b) {
    return _mm256_and_si256(_mm256_cmpeq_epi8(Load(x), a), _mm256_cmpeq_epi8(Load(y), b));
  }
  [[gnu::target("avx2")]] static __m256i ButNot(const char* x, __m256i a, const char* y,
                                                __m256i b) {
    return _mm256_andnot_si256(_mm256_cmpeq_epi8(Load(y), b), _mm256_cmpeq_epi8(Load(x), a));
  }
  [[gnu::target("avx2")]] static std::uint64_t Bits(__m256i x) {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(x));
  }
  [[gnu::target("avx2")]] static std::uint64_t Join(__m256i a, __m256i b) {
    return Bits(a) | Bits(b) << 32;
  }
  [[gnu::target("avx2")]] static std::uint64_t Sparse(__m256i a, __m256i b) {
    if (_mm256_testz_si256(_mm256_or_si256(a, b), _mm256_or_si256(a, b))) return 0;
    return Join(a, b);
  }
};

// Whether this processor runs the Avx2 twin; asked once.
inline bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#else
inline bool HasAvx2() { return false; }
#endif

#if !ZELTO_SCAN_SSE2
using Best = Scalar;
#endif

// The kernels that the searches use: the best twin this build has.
inline std::uint32_t Equal16(const char* p, char value) { return Best::Equal16(p, value); }
inline std::uint64_t Equal64(const char* p, char value) { return Best::Equal64(p, value); }
inline bool HasNul64(const char* p) { return Best::HasNul64(p); }
inline std::uint64_t BothEqual64(const char* x, char a, const char* y, char b) {
  return Best::BothEqual64(x, a, y, b);
}
inline std::uint64_t EqualNotEqual64(const char* x, char a, const char* y, char b) {
  return Best::EqualNotEqual64(x, a, y, b);
}

}  // namespace zelto::scan

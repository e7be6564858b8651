#include "frame/scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace zelto {
namespace {

// Bytes that the kernels look for, their near neighbours, bytes of 0x80 and
// above (a signed compare or a signed minimum gets those wrong) and NUL.
const std::string kAlphabet = std::string("\n: 0r\x80\xFF\x7F\x01x", 10) + std::string(1, '\0');

// Every kernel of one twin on the bytes from p (and from p + 8 as the second
// run of the two-run kernels).
struct Masks {
  std::uint32_t colons, blanks;
  std::uint64_t newlines, nuls, probes, otherMonth;
  bool hasNul;
  bool operator==(const Masks&) const = default;
};

template <typename Scan>
Masks MasksAt(const char* p) {
  return {Scan::Equal16(p, ':'),
          Scan::Equal16(p, ' '),
          Scan::Equal64(p, '\n'),
          Scan::Equal64(p, '\0'),
          Scan::BothEqual64(p, '0', p + 8, 'r'),
          Scan::EqualNotEqual64(p, '\n', p + 8, 'r'),
          Scan::HasNul64(p)};
}

// The bits that the kernels should give, spelled out from their contracts.
Masks Expected(const std::string& b, std::size_t at) {
  Masks m{};
  for (std::size_t i = 0; i < 64; ++i) {
    const auto bit = [&](bool set) { return std::uint64_t{set} << i; };
    if (i < 16) {
      m.colons |= static_cast<std::uint32_t>(bit(b[at + i] == ':'));
      m.blanks |= static_cast<std::uint32_t>(bit(b[at + i] == ' '));
    }
    m.newlines |= bit(b[at + i] == '\n');
    m.nuls |= bit(b[at + i] == '\0');
    m.probes |= bit(b[at + i] == '0' && b[at + 8 + i] == 'r');
    m.otherMonth |= bit(b[at + i] == '\n' && b[at + 8 + i] != 'r');
    m.hasNul = m.hasNul || b[at + i] == '\0';
  }
  return m;
}

void ExpectEveryTwin(const std::string& bytes, std::size_t at, const std::string& what) {
  const Masks want = Expected(bytes, at);
  EXPECT_EQ(MasksAt<scan::Scalar>(bytes.data() + at), want) << what << " at " << at;
#if ZELTO_SCAN_SSE2
  EXPECT_EQ(MasksAt<scan::Sse2>(bytes.data() + at), want) << what << " at " << at;
#endif
#if ZELTO_SCAN_AVX2
  if (scan::HasAvx2()) {
    EXPECT_EQ(MasksAt<scan::Avx2>(bytes.data() + at), want) << what << " at " << at;
  }
#endif
}

// Random runs over a few bytes, dense with matches and near misses, looked
// at from every offset (the loads are unaligned wherever the lines fall).
TEST(Scan, EveryKernelOnEveryTwinGivesTheBitsOfItsContractOnRandomBytes) {
  std::mt19937 random(17122026);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(200 + 72, 'x');
    for (char& c : bytes) c = kAlphabet[random() % kAlphabet.size()];
    for (std::size_t at = 0; at <= 200; ++at) ExpectEveryTwin(bytes, at, "random");
  }
}

// One byte that the kernels look for at each offset, in a run that holds
// none else; and runs of nothing but bytes of 0x80 and above, without NUL.
TEST(Scan, ASingleMatchSetsOnlyTheBitOfItsOffset) {
  for (const char c : {'\n', ':', ' ', '\0', '0'}) {
    for (std::size_t i = 0; i < 64 + 8; ++i) {
      std::string bytes(64 + 8, 'x');
      bytes[i] = c;
      if (i >= 8) bytes[i - 8] = '0';  // a probe pair ends at i with 'r'
      if (i + 8 < bytes.size()) bytes[i + 8] = 'r';
      ExpectEveryTwin(bytes, 0,
                      std::string("byte ") + std::to_string(int{c}) + " at " + std::to_string(i));
    }
  }
  for (const char high : {'\x80', '\xFF', '\x81'}) {
    const std::string bytes(64 + 8, high);
    ExpectEveryTwin(bytes, 0, "high bytes");
    EXPECT_FALSE(scan::HasNul64(bytes.data()));
  }
  const std::string nul(64 + 8, '\0');
  EXPECT_EQ(scan::Equal64(nul.data(), '\0'), ~std::uint64_t{0});
  EXPECT_EQ(scan::Equal16(nul.data(), '\0'), 0xFFFFu);
}

}  // namespace
}  // namespace zelto

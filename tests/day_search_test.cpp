#include "analysis/day_search.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {
namespace {

using Find = const char* (*)(const char*, std::size_t, std::string_view);

// The search on each twin of the kernels that this build and processor have.
struct Path {
  const char* name;
  Find find;
};
std::vector<Path> Paths() {
  std::vector<Path> paths = {{"scalar", FindDayTextWith<scan::Scalar>}, {"best", FindDayText}};
#if ZELTO_SCAN_SSE2
  paths.push_back({"sse2", FindDayTextWith<scan::Sse2>});
#endif
#if ZELTO_SCAN_AVX2
  if (scan::HasAvx2()) paths.push_back({"avx2", FindDayTextWith<scan::Avx2>});
#endif
  return paths;
}
const std::vector<Path> kPaths = Paths();

// Every match, found again and again from behind the last one, in a copy of
// the bytes that ends where they end (so that AddressSanitizer sees any read
// past the block).
std::vector<std::size_t> AllMatches(const Path& path, std::string_view bytes,
                                    std::string_view text) {
  const auto block = std::make_unique<char[]>(bytes.size());
  std::copy(bytes.begin(), bytes.end(), block.get());
  std::vector<std::size_t> found;
  std::size_t from = 0;
  while (from <= bytes.size()) {
    const char* hit = path.find(block.get() + from, bytes.size() - from, text);
    if (hit == nullptr) break;
    found.push_back(static_cast<std::size_t>(hit - block.get()));
    from = found.back() + 1;
  }
  return found;
}

std::vector<std::size_t> Reference(std::string_view bytes, std::string_view text) {
  std::vector<std::size_t> found;
  for (std::size_t at = bytes.find(text); at != std::string_view::npos;
       at = bytes.find(text, at + 1)) {
    found.push_back(at);
  }
  return found;
}

// Hand-made blocks: the day text at both edges of a block and of the vector
// widths, cut off by the block's end, behind NUL bytes, in a line far longer
// than a line buffer, and near misses that hold only the probe bytes.
TEST(DaySearch, FindsTheSameMatchesAsAPlainSearchOnEveryPath) {
  const std::string day = " 30 Nov ";
  std::string edges;
  for (const std::size_t gap :
       {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 127u, 128u, 129u}) {
    edges += day + std::string(gap, 'x');
  }
  const std::string cases[] = {
      "",
      " 30 Nov",                                            // shorter than the text
      day,                                                  // the whole block
      day + day.substr(0, 7),                               // a second one cut off by the end
      std::string(200, ' ') + day,                          // at the very end, behind a vector run
      std::string("\0 30 Nov \0\0 30 Nov\0 ", 20),          // NUL bytes on both sides
      "x30xNov x 30 Nox  3  Nov  20 Nov  30 Nov  30 Nov ",  // probe bytes without the text
      " 31 Nov  3x Nov x30 Nov  30 Nov",                    // the first digit's probe
      std::string(5000, 'a') + day + std::string(3000, 'b') + day,  // an over-long line
      edges,
  };
  for (const Path& path : kPaths) {
    for (const std::string& bytes : cases) {
      for (std::size_t start = 0; start < 40 && start <= bytes.size(); ++start) {
        const std::string_view view = std::string_view(bytes).substr(start);
        EXPECT_EQ(AllMatches(path, view, day), Reference(view, day))
            << path.name << ", start " << start << ": " << bytes;
      }
    }
  }
}

// Random blocks over a few bytes, so that matches and near misses are dense,
// with texts of every length from 1 to 12 (the probe bytes move with it).
TEST(DaySearch, RandomBlocksAndTextsAgreeWithAPlainSearchOnEveryPath) {
  std::mt19937 random(30112025);
  const std::string alphabet = std::string(" 30Nov\0\n", 8);
  for (int round = 0; round < 3000; ++round) {
    std::string bytes(random() % 300, ' ');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    std::string text(1 + random() % 12, ' ');
    for (char& c : text) c = alphabet[random() % 6];
    if (round % 3 == 0) text = " 30 Nov ";
    const std::vector<std::size_t> want = Reference(bytes, text);
    for (const Path& path : kPaths) {
      ASSERT_EQ(AllMatches(path, bytes, text), want)
          << path.name << ", text '" << text << "', bytes '" << bytes << "'";
    }
  }
}

}  // namespace
}  // namespace zelto

#include "analysis/dialects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace zelto {
namespace {

// The message text by its definition, one byte at a time: from position 10
// (1-based), the time stamp, blanks, the mailer's tag, blanks.
std::string_view PlainMessageText(std::string_view line) {
  if (line.size() <= 9) return {};
  std::size_t i = 9;
  for (const bool blanks : {false, true, false, true}) {
    while (i < line.size() && (line[i] == ' ') == blanks) ++i;
  }
  return line.substr(i);
}

TEST(Dialects, FieldsBehindTheDateAreSkippedWhereverTheyEnd) {
  const struct {
    std::string_view line;
    std::string_view text;
  } cases[] = {
      {"  16 Dec 14:03:21.55 BINK 'CONNECT 33600'", "'CONNECT 33600'"},
      {"+ 16 Dec 14:03:21 [12345] call to 2:2474/400@fidonet", "call to 2:2474/400@fidonet"},
      {"  16 Dec 14:03:21.55 BINK", ""},
      {"  16 Dec 14:03:21.55 BINK    ", ""},
      {"  16 Dec 14:03:21.55 BINK ' '", "' '"},
      {"  16 Dec 14:03:21 XEN  Seconds: 5", "Seconds: 5"},
      {"  16 Dec", ""},
      // Fields that end beyond the 32 bytes behind the date.
      {"  16 Dec 14:03:21.55.000000000000000000000000 BINK text", "text"},
      {"  16 Dec 14:03:21.55 BINK                               text", "text"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageText(c.line), c.text) << c.line;

  // Lines of every length up to 70 bytes, blanks anywhere: the text starts
  // where the plain reading finds it.
  std::srand(7);
  for (int n = 0; n < 200000; ++n) {
    std::string line(static_cast<std::size_t>(std::rand() % 71), 'x');
    const int blankRate = 1 + std::rand() % 6;
    for (char& c : line) {
      if (std::rand() % blankRate == 0) c = ' ';
    }
    const std::string_view got = MessageText(line);
    const std::string_view want = PlainMessageText(line);
    ASSERT_EQ(got.size(), want.size()) << '"' << line << '"';
    if (!want.empty()) {
      ASSERT_EQ(got.data(), want.data()) << '"' << line << '"';
    }
  }
}

// The first eight bytes of a message text in one word, byte i at bits 8i,
// however far into its line the text stands.
TEST(Dialects, HeadHoldsTheFirstEightBytesZeroPadded) {
  const std::string line = "  16 Dec 14:03:21 BINK abcdefghij";
  const std::size_t at = line.find("abc");
  for (std::size_t size = 0; size <= 10; ++size) {
    std::uint64_t want = 0;
    for (std::size_t i = 0; i < std::min<std::size_t>(size, 8); ++i) {
      want |= std::uint64_t{static_cast<unsigned char>('a' + i)} << (8 * i);
    }
    const std::string_view text = std::string_view(line).substr(at, size);
    EXPECT_EQ(MessageHead(line, text), want) << size;
    // A text at the start of its line: no bytes before it are read.
    const std::string alone(text);
    EXPECT_EQ(MessageHead(alone, alone), want) << size;
  }
}

}  // namespace
}  // namespace zelto

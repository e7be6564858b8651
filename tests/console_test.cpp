/*
 * Compares the exact bytes that the console functions write with literals, for colours, cursor
 * moves, repeated characters and the display of codepage 437 text. The tests write through a
 * TestRun's console and read the result back with ConsoleText; the flags escapes and utf8 are set
 * on that console before anything is written. The conversions and the repeat functions are also
 * called directly, without a console.
 */
#include "frame/console.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zelto {
namespace {

TEST(Console, SetColorMapsPcColoursToAnsi) {
  struct Case {
    int fg, bg;
    const char* want;
  };
  // PC colours keep blue in bit 0 and red in bit 2, ANSI the other way round: foreground 12 is 8 +
  // 4, so 8 gives the leading 1 (bold) and 4 gives 31. A foreground outside 0 to 15, as 16 and -1
  // here, falls back to 37 without bold.
  const Case cases[] = {
      {7, 0, "\033[0;37;40m"},  {15, 1, "\033[1;37;44m"}, {8, 0, "\033[1;30;40m"},
      {16, 0, "\033[0;37;40m"}, {7, 9, "\033[0;37;9m"},   {12, 0, "\033[1;31;40m"},
      {10, 0, "\033[1;32;40m"}, {6, 7, "\033[0;33;47m"},  {-1, 4, "\033[0;37;41m"},
  };
  for (const Case& c : cases) {
    test::TestRun t(0);
    t.run.console.escapes = true;
    SetColor(t.run.console, c.fg, c.bg);
    EXPECT_EQ(t.ConsoleText(), c.want) << c.fg << "," << c.bg;
  }
}

TEST(Console, CursorAndClearSequences) {
  test::TestRun t(0);
  t.run.console.escapes = true;
  MoveCursor(t.run.console, 2, 1);
  ClearScreen(t.run.console);
  EXPECT_EQ(t.ConsoleText(), "\033[2;1H\033[2J");
}

TEST(Console, RepeatCharIsClampedTo1024) {
  EXPECT_EQ(RepeatChar(80, '\xC4'), std::string(80, '\xC4'));
  EXPECT_EQ(RepeatChar(5000, 'x').size(), 1024u);
  EXPECT_EQ(RepeatChar(0, 'x'), "");
  EXPECT_EQ(Blanks(-3), "");
  EXPECT_EQ(Blanks(3), "   ");
}

TEST(Console, Cp437IsShownAsUtf8) {
  EXPECT_EQ(Cp437ToUtf8("a\xC4\xB3\x84\xE1"), "a\u2500\u2502\u00e4\u00df");
  test::TestRun t(0);
  t.run.console.utf8 = true;
  Print(t.run.console, "\xDA\xBF");
  EXPECT_EQ(t.ConsoleText(), "\u250c\u2510");
}

// A console that is not UTF-8 (cron, no locale) gets ASCII: the report's
// frame, grid marks and umlauts, each written out by hand.
TEST(Console, Cp437IsShownAsAsciiOutsideUtf8) {
  struct Case {
    const char* cp437;
    const char* want;
  };
  const Case cases[] = {
      {"\xDA\xC4\xC4\xC2\xBF", "+--++"},                  // top of a box
      {"\xB3 x \xB3\xC5\xB4\xC1\xC0\xD9", "| x |+++++"},  // sides, crossings
      {"\xC9\xCD\xBB\xBA\xC8\xBC", "+=+|++"},             // double lines
      {"\xB0\xB1\xB2\xDB\xDC\xDD\xDE\xDF", "########"},   // shades, blocks
      {"Gr\x81\xE1"
       "e aus K\x94ln, M\x84rz",
       "Gruesse aus Koeln, Maerz"},
      {"\x8E\x99\x9A \x82\x87\xA4", "AeOeUe ecn"},
      {"plain ASCII\r\n\t~", "plain ASCII\r\n\t~"},
      {"\xFF\xF8\xF1\xAB", " o+/-1/2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437ToAscii(c.cp437), c.want) << c.want;

  // Every byte above 127 has a stand-in of printable ASCII.
  for (int b = 128; b < 256; ++b) {
    const std::string ascii = Cp437ToAscii(std::string(1, static_cast<char>(b)));
    // Stops at an empty result, because the loop below would then check nothing and pass.
    ASSERT_FALSE(ascii.empty()) << b;
    for (char c : ascii) EXPECT_TRUE(c >= 32 && c < 127) << b;
  }

  test::TestRun t(0);
  t.run.console.utf8 = false;
  Print(t.run.console, "\xDA\xC4\xBF M\x81ller");
  EXPECT_EQ(t.ConsoleText(), "+-+ Mueller");
}

}  // namespace
}  // namespace zelto

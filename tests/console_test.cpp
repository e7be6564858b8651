#include "frame/console.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zelto {
namespace {

TEST(Console, SetColorMapsPcColoursToAnsi) {
  struct Case { int fg, bg; const char* want; };
  const Case cases[] = {
      {7, 0, "\033[0;37;40m"}, {15, 1, "\033[1;37;44m"}, {8, 0, "\033[1;30;40m"},
      {16, 0, "\033[0;37;40m"}, {7, 9, "\033[0;37;9m"},  {12, 0, "\033[1;31;40m"},
      {10, 0, "\033[1;32;40m"}, {6, 7, "\033[0;33;47m"}, {-1, 4, "\033[0;37;41m"},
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

}  // namespace
}  // namespace zelto

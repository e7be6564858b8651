#include "frame/text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <limits>
#include <random>

namespace zelto {
namespace {

TEST(Text, ControlBytesOfNamesAreShownEscaped) {
  const std::pair<std::string, std::string> cases[] = {
      {"/var/log/binkd.log", "/var/log/binkd.log"},
      {"binkd\n* 17.12.26 FORGED", "binkd\\n* 17.12.26 FORGED"},
      {"a\rb\tc", "a\\rb\\tc"},
      {"\x1b[2Jx\x7f", "\\x1b[2Jx\\x7f"},
      {std::string("nul\0one", 7), "nul\\x00one"},
      {"M\x81ller\\dir", "M\x81ller\\dir"},  // code page 437 and a backslash stay
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(EscapeControlBytes(name), shown) << shown;
}

TEST(Text, TrimRemovesExactlyTheSixWhiteSpaceBytes) {
  struct Case {
    std::string in, left, right, both;
  };
  const Case cases[] = {
      {"\t  abc ", "abc ", "\t  abc", "abc"},
      {" abc \r\n", "abc \r\n", " abc", "abc"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"\v\fx\xFF", "x\xFF", "\v\fx\xFF", "x\xFF"},  // 255 is no white space
  };
  for (const Case& c : cases) {
    std::string l = c.in, r = c.in, b = c.in;
    TrimLeft(l);
    TrimRight(r);
    Trim(b);
    EXPECT_EQ(l, c.left) << c.in;
    EXPECT_EQ(r, c.right) << c.in;
    EXPECT_EQ(b, c.both) << c.in;
  }
}

TEST(Text, PositionsAreOneBasedAndZeroMeansAbsent) {
  EXPECT_EQ(PosOf("C:\\BIN\\X.EXE", "."), 9);
  EXPECT_EQ(PosOf("abc", "x"), 0);
  EXPECT_EQ(PosOf("abc", ""), 1);
  EXPECT_EQ(PosOf("", "a"), 0);
  EXPECT_EQ(PosOf("ab", "abc"), 0);
  EXPECT_EQ(PosOf("a  a b", " b"), 5);            // a match at the very end
  EXPECT_EQ(PosOf("x SENT: SENT:", "SENT:"), 3);  // the first of two
  EXPECT_EQ(PosOf(std::string_view("a\0b", 3), std::string_view("\0b", 2)), 2);
}

TEST(Text, MidClampsItsCount) {
  struct Case {
    int start, count;
    const char* want;
  };
  const Case cases[] = {
      {8, 0, "XENIA"},
      {3, 2, "IL"},
      {8, 99, "XENIA"},
      {13, 0, ""},
      {20, 5, ""},
      {8, -1, "XENIA"},
      {1, 12, "MAILER XENIA"},
      {12, 1, "A"},
      {8, std::numeric_limits<int>::max(), "XENIA"},
      {std::numeric_limits<int>::max(), 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Mid("MAILER XENIA", c.start, c.count), c.want) << c.start << "," << c.count;
  }
}

TEST(Text, LeftTakesTheWholeTextForNegativeOrLargeCounts) {
  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Left("abc", 0), "");
  EXPECT_EQ(Left("abc", 5), "abc");
  EXPECT_EQ(Left("abc", -1), "abc");
  EXPECT_EQ(Left("abc", std::numeric_limits<int>::min()), "abc");
}

TEST(Text, CaseMapsAsciiAndTheThreeUmlautsOnly) {
  std::string s =
      "gr\x81\xE1"
      "e \x84\x94 \x82";  // grüße äö é
  UpperCase(s);
  EXPECT_EQ(s,
            "GR\x9A\xE1"
            "E \x8E\x99 \x82");
  std::string t =
      "\x8E\x99\x9A"
      "ABC";
  LowerCase(t);
  EXPECT_EQ(t,
            "\x84\x94\x81"
            "abc");
}

TEST(Text, AddTrailingSlashAppendsTheSeparatorOnce) {
  std::string a = "/fido/in", b = "/fido/in/", c;
  AddTrailingSlash(a);
  AddTrailingSlash(b);
  AddTrailingSlash(c);
  EXPECT_EQ(a, "/fido/in/");
  EXPECT_EQ(b, "/fido/in/");
  EXPECT_EQ(c, "/");
}

TEST(Text, ReadNumberFollowsDecimalConversionAndSaturates) {
  EXPECT_EQ(ReadNumber("  42abc"), 42);
  EXPECT_EQ(ReadNumber("-17"), -17);
  EXPECT_EQ(ReadNumber("+5"), 5);
  EXPECT_EQ(ReadNumber("abc"), 0);
  EXPECT_EQ(ReadNumber(""), 0);
  EXPECT_EQ(ReadNumber("1234567890123456789012345678901234567890"),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(SaturatingAdd(std::numeric_limits<std::int64_t>::max(), 1),
            std::numeric_limits<std::int64_t>::max());
}

// The dialect readers match their keywords in the line as the log has it,
// not upper-cased: for every byte of the line and every byte a keyword may
// hold (ASCII without lower-case letters), matching must equal upper-casing
// the byte first; code page 437's umlauts, whose upper-case forms are no
// ASCII bytes, included.
TEST(Text, KeywordMatchEqualsUpperCasingTheLineFirstForEveryByte) {
  for (int c = 0; c < 256; ++c) {
    const std::string line(1, static_cast<char>(c));
    const std::string upper = UpperCased(line);
    for (int k = 0; k < 128; ++k) {
      if (k >= 'a' && k <= 'z') continue;
      const std::string key(1, static_cast<char>(k));
      // Letters alone, and with a colon that the search anchors on.
      EXPECT_EQ(HasKeyword(line, key), upper == key) << c << " " << k;
      EXPECT_EQ(PosOfKeyword("x:" + line, ":" + key), PosOf("X:" + upper, ":" + key))
          << c << " " << k;
      EXPECT_EQ(StartsWithKeyword(line + "!", key + "!"), upper == key) << c << " " << k;
      // In texts of eight bytes and more, which are compared a word at a
      // time: the byte first, last, and in the second word of a keyword.
      const std::string pad = "12:45-7";
      EXPECT_EQ(StartsWithKeyword(line + pad, key), upper == key) << c << " " << k;
      EXPECT_EQ(StartsWithKeyword(pad + line + pad, pad + key), upper == key) << c << " " << k;
      EXPECT_EQ(StartsWithKeyword(pad + pad + line + "!", pad + pad + key), upper == key)
          << c << " " << k;
    }
  }
}

TEST(Text, PosOfKeywordFindsTheFirstMatchOfTheUpperCasedLine) {
  std::mt19937 random(437);
  const std::string keywords[] = {" CONNECT ",
                                  "SYSTEM: 0/0",
                                  " : BEGIN",
                                  "BBS",
                                  " (",
                                  "K",
                                  " BYTES)",
                                  "::",
                                  "RECEIVED:",
                                  "'CONNECT'",
                                  "OUTGOING SESSION WITH "};
  for (int round = 0; round < 20000; ++round) {
    const std::string& key = keywords[random() % std::size(keywords)];
    std::string line;
    for (std::size_t n = random() % 40; n > 0; --n) {
      if (random() % 4 == 0 && !line.empty() && random() % 3 == 0) {
        // The whole keyword, in any case, somewhere.
        std::string whole = key;
        for (char& ch : whole) {
          if (random() % 2) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        line.insert(random() % line.size(), whole);
      } else if (random() % 4 == 0) {
        std::string piece = key.substr(random() % key.size());
        for (char& ch : piece) {
          if (random() % 2) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        }
        line += piece;
      } else {
        line += static_cast<char>(random() % 256);
      }
    }
    ASSERT_EQ(PosOfKeyword(line, key), PosOf(UpperCased(line), key)) << key << " in " << line;
    ASSERT_EQ(RFindKeyword(line, key), UpperCased(line).rfind(key)) << key << " in " << line;
    ASSERT_EQ(StartsWithKeyword(line, key), UpperCased(line).starts_with(key))
        << key << " in " << line;
  }
}

// UTF-8 as the C library judges it, and its conversion to code page 437
// with "?" for whatever code page 437 lacks.
TEST(Text, Utf8BecomesCodePage437WithQuestionMarksForTheRest) {
  struct Case {
    const char* utf8;
    bool valid;
    const char* cp437;
    bool replaced;
  };
  const Case cases[] = {
      {"", true, "", false},
      {"Hans Muster", true, "Hans Muster", false},
      {"J\xC3\xBCrgen M\xC3\xBCller", true, "J\x81rgen M\x81ller", false},
      {"Fu\xC3\x9F \xC3\x84rger \xC3\xB6", true, "Fu\xE1 \x8Erger \x94", false},
      {"\xE2\x94\x8C\xE2\x94\x80", true, "\xDA\xC4", false},  // box drawing
      {"5 \xE2\x82\xAC", true, "5 ?", true},                  // the euro sign
      {"\xC5\x81\xC3\xB3 \xC5\xBA", true, "?\xA2 ?", true},   // Polish letters
      {"\xF0\x9F\x93\xA1 x", true, "? x", true},              // beyond the BMP
      {"J\x81rgen", false, "J?rgen", true},                   // code page 437 bytes
      {"a\xC3", false, "a?", true},                           // cut short
      {"\xC0\xAF", false, "?", true},                         // overlong "/"
      {"\xED\xA0\x80", false, "?", true},                     // a surrogate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsUtf8(c.utf8), c.valid) << c.utf8;
    std::string text = c.utf8;
    bool replaced = false;
    ASSERT_TRUE(Utf8ToCp437(text, replaced));
    EXPECT_EQ(text, c.cp437) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
}

}  // namespace
}  // namespace zelto

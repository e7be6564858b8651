/*
 * Tables of fixed values pin down how node addresses are parsed and how the serial of a message id
 * is formed. The serial is the StampCrc of the text MessageStamp makes from local time and a
 * counter, so the same stamps and results appear in both of the later tests.
 */
#include <gtest/gtest.h>

#include <climits>

#include "delivery/fido.h"
#include "frame/clock.h"
#include "test_support.h"

namespace zelto {
namespace {

// A part that is absent reads as 0, and a number too large for an int stops at INT_MAX or INT_MIN.
// AddressWithoutPoint cuts the text itself, so blanks and odd digits before the point stay as
// written.
TEST(Identity, ParseFidoAddressReadsEachNumberBehindItsSeparator) {
  struct Case {
    const char* text;
    int zone, net, node, point;
    const char* withoutPoint;
  };
  const Case cases[] = {
      {"2:2448/9999", 2, 2448, 9999, 0, "2:2448/9999"},
      {"2:2448/9999.1", 2, 2448, 9999, 1, "2:2448/9999"},
      {"2:2448/9999.0", 2, 2448, 9999, 0, "2:2448/9999"},
      {"2448/9999", 2448, 2448, 9999, 0, "2448/9999"},  // no ":": zone and net from the start
      {" 2: 2448/ 9999. 7", 2, 2448, 9999, 7, " 2: 2448/ 9999"},
      {"", 0, 0, 0, 0, ""},
      {"fido", 0, 0, 0, 0, "fido"},
      {"99999999999999999999999:-99999999999/1", INT_MAX, INT_MIN, 1, 0,
       "99999999999999999999999:-99999999999/1"},
  };
  for (const Case& c : cases) {
    const FidoAddress a = ParseFidoAddress(c.text);
    EXPECT_EQ(a.zone, c.zone) << c.text;
    EXPECT_EQ(a.net, c.net) << c.text;
    EXPECT_EQ(a.node, c.node) << c.text;
    EXPECT_EQ(a.point, c.point) << c.text;
    EXPECT_EQ(AddressWithoutPoint(c.text), c.withoutPoint) << c.text;
  }
}

TEST(Identity, StampCrcIsTheUpperCasedZipCrcWithoutInversionAsAbsoluteValue) {
  struct Case {
    std::string text;
    std::uint32_t want;
  };
  // The CRC is read as a signed number and its sign dropped: 0xc6480429 is negative and becomes
  // 0x39b7fbd7. 0x80000000 has no positive counterpart and stays as it is.
  const Case cases[] = {
      {"", 0x00000001},  // 0xFFFFFFFF read as -1
      {"abc", 0x5c7cfcb7},
      {"ABC", 0x5c7cfcb7},
      {"2026121504083201", 0x5f415593},
      {"2026121504083202", 0x39b7fbd7},  // raw 0xc6480429, negative
      {"2026121504083203", 0x4eb0cb41},
      {"\x84", 0x38d7a8b5},  // code page 437 umlauts are not upper-cased
      {"\x8E", 0x27fdbe55},
      {std::string("W\xF6[\xC7\x83"), 0x80000000},  // the one value without an absolute value
      {std::string("X&@\t\xC8"), 0x7fffffff},       // raw 0x80000001
  };
  for (const Case& c : cases) EXPECT_EQ(StampCrc(c.text), c.want) << c.text;
}

TEST(Identity, MakeMsgIdNumberUsesAndAdvancesTheRunCounter) {
  const std::time_t t = test::LocalInstant(2026, 12, 15, 4, 8, 32);
  int counter = 1;
  // Counter 1 gives the stamp ending in 01, and each call leaves the counter one higher.
  EXPECT_EQ(NextMsgIdSerial(t, counter), "5f415593");
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(NextMsgIdSerial(t, counter), "39b7fbd7");
  EXPECT_EQ(NextMsgIdSerial(t, counter), "4eb0cb41");
  EXPECT_EQ(counter, 4);

  const std::tm tm = LocalTime(t);
  EXPECT_EQ(MessageStamp(tm, 1), "2026121504083201");
  // The counter is padded to two digits but not cut, so 100 makes the stamp one character longer.
  EXPECT_EQ(MessageStamp(tm, 100), "20261215040832100");
  counter = 100;
  EXPECT_EQ(NextMsgIdSerial(t, counter), "5759e871");
}

}  // namespace
}  // namespace zelto

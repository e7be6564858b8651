// FidoNet addresses as numbers: one parser for the binkd reader and the
// posting's checks, every part 0 to 32767.
#include "frame/fido_address.h"

#include <gtest/gtest.h>

#include <string>

#include "delivery/posting.h"

namespace zelto {
namespace {

TEST(FidoAddress, EveryPartIsDigitsUpTo32767) {
  const struct {
    const char* text;
    bool usable;
    FidoAddress want;
  } cases[] = {
      {"2:2448/9999", true, {2, 2448, 9999, 0}},
      {"2:2448/9999.1", true, {2, 2448, 9999, 1}},
      {"0:0/0.0", true, {0, 0, 0, 0}},
      {"32767:32767/32767.32767", true, {32767, 32767, 32767, 32767}},
      {"000032767:1/1", true, {32767, 1, 1, 0}},
      {"32768:1/1", false, {}},
      {"1:32768/1", false, {}},
      {"1:1/32768", false, {}},
      {"1:1/1.32768", false, {}},
      {"1:1/65535", false, {}},
      {"99999999999999999999999:1/1", false, {}},
      // A 5D address names its network behind "@"; its dots are no point.
      {"2:2448/9999@fidonet", true, {2, 2448, 9999, 0}},
      {"2:2448/9999.1@fido-net_2.org", true, {2, 2448, 9999, 1}},
      {"2:2448/9999@", false, {}},
      {"2:2448/9999@fido net", false, {}},
      {"2:2448/9999@fido@net", false, {}},
      {"", false, {}},
      {"fidonet", false, {}},
      {"2448/9999", false, {}},
      {"2:2448", false, {}},
      {"2/2448:1", false, {}},
      {"2:2448/1.", false, {}},
      {"2:2448/1.1.1", false, {}},
      {" 2:2448/1", false, {}},
      {"2:2448/1 ", false, {}},
      {"2:-1/2", false, {}},
      {"+2:1/2", false, {}},
      {"2:9999/2x", false, {}},
  };
  for (const auto& c : cases) {
    const std::optional<FidoAddress> address = ParseFidoAddress(c.text);
    ASSERT_EQ(address.has_value(), c.usable) << c.text;
    EXPECT_EQ(IsFidoAddress(c.text), c.usable) << c.text;
    if (address) {
      EXPECT_EQ(*address, c.want) << c.text;
    }
  }
}

// The posting refuses an entry whose own, area or recipient address has a
// part beyond 32767, and takes the longest address there is.
TEST(FidoAddress, PostingEntriesTakeTheLongestAddressAndNoLonger) {
  const std::string kForm = "is no FidoNet address (zone:net/node[.point]), entry skipped";
  const std::string longest = "32767:32767/32767.32767";
  for (const std::string& address : {longest, longest + "@fidonet"}) {
    EXPECT_EQ(EchoAreaProblem("STATISTIK @ " + address), "") << address;
    EXPECT_EQ(NetmailProblem(address + " # Sysop @ " + address), "") << address;
  }
  for (const std::string bad :
       {"32768:1/1", "1:32768/1", "1:1/32768", "1:1/1.32768", "1:1/32768@fidonet"}) {
    const std::string problem = "'" + bad + "' " + kForm;
    EXPECT_EQ(EchoAreaProblem("STATISTIK @ " + bad + " !-1"), problem) << bad;
    EXPECT_EQ(NetmailProblem(bad + " # Sysop @ 2:2448/1"), problem) << bad;
    EXPECT_EQ(NetmailProblem("2:2448/1 # Sysop @ " + bad), problem) << bad;
  }
}

}  // namespace
}  // namespace zelto

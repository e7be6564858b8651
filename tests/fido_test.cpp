#include "delivery/fido.h"

#include <gtest/gtest.h>

#include "frame/clock.h"
#include "test_support.h"

namespace zelto {
namespace {

// The MSGID carries the address without its point, the INTL line its
// numbers alone: no point and no network.
TEST(Fido, AddressTextsLoseThePointAndTheNetwork) {
  const struct {
    const char* text;
    const char* withoutPoint;
    const char* intl;
  } cases[] = {
      {"2:2448/9999", "2:2448/9999", "2:2448/9999"},
      {"2:2448/9999.1", "2:2448/9999", "2:2448/9999"},
      {"2:2448/9999.0", "2:2448/9999", "2:2448/9999"},
      {"2:2448/9999@fidonet", "2:2448/9999@fidonet", "2:2448/9999"},
      {"2:2448/9999.1@fidonet.org", "2:2448/9999@fidonet.org", "2:2448/9999"},
      {"2:2448/9999@fido.2net", "2:2448/9999@fido.2net", "2:2448/9999"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AddressWithoutPoint(c.text), c.withoutPoint) << c.text;
    EXPECT_EQ(IntlAddress(c.text), c.intl) << c.text;
  }
}

// A serial is max(last + 1, now): the clock where it is ahead, the last
// serial plus one where runs came quicker than the seconds (or the clock went
// back); 32 bits that wrap around.
TEST(Fido, SerialsFollowTheClockAndNeverRepeat) {
  struct Case {
    std::uint32_t last;
    std::time_t now;
    std::uint32_t want;
    const char* text;
  };
  const Case cases[] = {
      {0, 1797304112, 0x6b20af30u, "6b20af30"},            // first run on the node
      {0x6b20af30u, 1797304112, 0x6b20af31u, "6b20af31"},  // same second
      {0x6b20af35u, 1797304113, 0x6b20af36u, "6b20af36"},  // ahead of the clock
      {0x6b20af30u, 1797300000, 0x6b20af31u, "6b20af31"},  // clock set back
      {0x6b20af30u, 1797304200, 0x6b20af88u, "6b20af88"},  // later run
      {0, 5, 5, "00000005"},
      {0xffffffffu, 1797304112, 0x6b20af30u, "6b20af30"},  // wraps to the clock
  };
  for (const Case& c : cases) {
    std::uint32_t kept = 0;
    SerialSource source{c.last, [&kept](std::uint32_t serial) { return kept = serial, true; }};
    const std::optional<std::uint32_t> serial = DrawSerial(source, c.now);
    ASSERT_TRUE(serial.has_value());
    EXPECT_EQ(*serial, c.want) << c.text;
    EXPECT_EQ(kept, c.want) << c.text;
    EXPECT_EQ(source.last, c.want) << c.text;
    EXPECT_EQ(SerialText(*serial), c.text);
  }
  // A serial that could not be kept is not used, and the next draw tries it again.
  SerialSource failing{0x10u, [](std::uint32_t) { return false; }};
  EXPECT_FALSE(DrawSerial(failing, 3).has_value());
  EXPECT_EQ(failing.last, 0x10u);
}

}  // namespace
}  // namespace zelto

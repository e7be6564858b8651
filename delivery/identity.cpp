#include <climits>
#include <cstdio>

#include "delivery/fido.h"
#include "frame/clock.h"
#include "frame/text.h"

namespace zelto {

namespace {

// A number of an address, read like strtol but never out of int's range.
int AddressNumber(std::string_view text) {
  const std::int64_t value = ReadNumber(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The text behind the first occurrence of c, or the whole text without one.
std::string_view Behind(std::string_view text, char c) {
  const std::size_t at = text.find(c);
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

// The reflected table of the ZIP polynomial 0xEDB88320.
struct CrcTable {
  std::uint32_t entry[256];
  constexpr CrcTable() : entry() {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t value = i;
      for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
      entry[i] = value;
    }
  }
};
constexpr CrcTable kCrcTable;
static_assert(kCrcTable.entry[1] == 0x77073096u && kCrcTable.entry[255] == 0x2D02EF8Du);

}  // namespace

FidoAddress ParseFidoAddress(std::string_view text) {
  FidoAddress address;
  address.zone = AddressNumber(text);
  address.net = AddressNumber(Behind(text, ':'));
  address.node = AddressNumber(Behind(text, '/'));
  if (text.find('.') != std::string_view::npos) address.point = AddressNumber(Behind(text, '.'));
  return address;
}

std::string AddressWithoutPoint(std::string_view text) {
  return std::string(text.substr(0, text.find('.')));
}

std::uint32_t StampCrc(std::string_view text) {
  std::uint32_t value = 0xFFFFFFFFu;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte >= 'a' && byte <= 'z') byte = static_cast<unsigned char>(byte - 'a' + 'A');
    value = (value >> 8) ^ kCrcTable.entry[(value ^ byte) & 0xFF];
  }
  // The absolute value of the signed reading; 0x80000000 has none and stays.
  if (value > 0x80000000u) value = 0u - value;
  return value;
}

std::string MessageStamp(const std::tm& tm, int counter) {
  char time[64] = {};
  std::strftime(time, sizeof time, "%Y%m%d%H%M%S", &tm);
  return std::string(time) + Format("%02i", counter);
}

std::string MakeMsgIdNumber(std::time_t t, int& messageCounter) {
  const std::string stamp = MessageStamp(LocalTime(t), messageCounter);
  if (messageCounter < INT_MAX) ++messageCounter;
  return Format("%08x", static_cast<unsigned>(StampCrc(stamp))).substr(0, 8);
}

}  // namespace zelto

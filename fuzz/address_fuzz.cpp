// FidoNet addresses and records: ParseFidoAddress reads every number as the C
// library's strtol would, held in int's range; the headers keep their sizes
// and never let a name or subject overrun its field; a MSGID serial is
// the later of the clock and the last one plus one, eight hex digits.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "delivery/fido.h"
#include "fuzz/fuzz_support.h"

namespace {

// The number strtol reads from text, clamped to int.
int Reference(const std::string& text) {
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The same behind the first c, or from the start without one.
int Reference(const std::string& text, char c) {
  const std::size_t at = text.find(c);
  return Reference(at == std::string::npos ? text : text.substr(at + 1));
}

// The next LF-separated piece of the input.
std::string Piece(std::string_view input, std::size_t& from) {
  if (from >= input.size()) return {};
  const std::size_t end = std::min(input.find('\n', from), input.size());
  std::string piece(input.substr(from, end - from));
  from = end + 1;
  return piece;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto;
  using fuzz::Expect;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t from = 0;
  const std::string text = Piece(input, from);

  // Addresses come from configuration lines, which end at their first NUL.
  const std::string line = text.substr(0, text.find('\0'));
  const FidoAddress address = ParseFidoAddress(line);
  // The numbers stand before a domain ("@fidonet.org").
  const std::string cText = line.substr(0, line.find('@'));
  Expect(address.zone == Reference(cText), "zone differs from strtol");
  Expect(address.net == Reference(cText, ':'), "net differs from strtol");
  Expect(address.node == Reference(cText, '/'), "node differs from strtol");
  Expect(address.point == (cText.find('.') == std::string::npos ? 0 : Reference(cText, '.')),
         "point differs from strtol");
  const std::string numbers = text.substr(0, text.find('@'));
  const std::string intl = numbers.substr(0, numbers.find('.'));
  Expect(IntlAddress(text) == intl, "INTL address");
  Expect(AddressWithoutPoint(text) == intl + text.substr(numbers.size()), "address without point");

  PacketHeader packet;
  packet.origin = address;
  packet.destination = address;
  Expect(PacketHeaderBytes(packet).size() == kPacketHeaderSize, "packet header size");
  PackedMessageHeader packed;
  packed.origin = address;
  packed.dateTime = Piece(input, from);
  Expect(PackedMessageHeaderBytes(packed).size() == kPackedMessageHeaderSize, "packed header size");

  StoredMessageHeader stored;
  stored.fromUserName = Piece(input, from);
  stored.toUserName = Piece(input, from);
  stored.subject = Piece(input, from);
  stored.dateTime = packed.dateTime;
  stored.origin = address;
  const std::string header = StoredMessageHeaderBytes(stored);
  Expect(header.size() == kStoredMessageHeaderSize, "stored header size");
  // Each text field keeps a NUL inside its own width.
  Expect(header.substr(0, 36).find('\0') != std::string::npos, "from name overruns its field");
  Expect(header.substr(36, 36).find('\0') != std::string::npos, "to name overruns its field");
  Expect(header.substr(72, 72).find('\0') != std::string::npos, "subject overruns its field");

  std::int64_t t = 0;
  std::memcpy(&t, text.data(), std::min(text.size(), sizeof t));
  SerialSource serials{static_cast<std::uint32_t>(size * 0x9E3779B1u), {}};
  const std::uint32_t before = serials.last;
  const std::optional<std::uint32_t> serial = DrawSerial(serials, static_cast<std::time_t>(t));
  Expect(serial.has_value() && *serial == serials.last, "serial not drawn");
  const auto clock = static_cast<std::uint32_t>(t);
  Expect((*serial == before + 1u || *serial == clock) && *serial >= clock,
         "serial is not the later of the clock and the last one plus one");
  const std::string msgId = SerialText(*serial);
  Expect(msgId.size() == 8 && msgId.find_first_not_of("0123456789abcdef") == std::string::npos,
         "MSGID is not eight hex digits");
  return 0;
}

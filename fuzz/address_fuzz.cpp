// FidoNet addresses and records: ParseFidoAddress takes exactly the texts of
// the address form, every part 0 to 32767, and reads their numbers; the headers keep their sizes
// and never let a name or subject overrun its field; a MSGID serial is
// the later of the clock and the last one plus one, eight hex digits.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <regex>

#include "delivery/fido.h"
#include "fuzz/fuzz_support.h"

namespace {

// The address form, read by a regular expression: the numbers of an
// address with every part up to 32767, or none.
std::optional<zelto::FidoAddress> Reference(const std::string& text) {
  static const std::regex form("([0-9]+):([0-9]+)/([0-9]+)(?:[.]([0-9]+))?(?:@[A-Za-z0-9._-]+)?");
  std::smatch match;
  if (!std::regex_match(text, match, form)) return std::nullopt;
  int parts[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string digits = match[i + 1].str();
    const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size());
    if (digits.size() - first > 5) return std::nullopt;
    parts[i] = digits.empty() ? 0 : std::stoi(digits);
    if (parts[i] > 32767) return std::nullopt;
  }
  return zelto::FidoAddress{parts[0], parts[1], parts[2], parts[3]};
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
  const std::optional<FidoAddress> parsed = ParseFidoAddress(line);
  Expect(parsed == Reference(line), "address differs from the address form");
  const FidoAddress address = parsed.value_or(FidoAddress{});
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

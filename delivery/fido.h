// FidoNet records of the posted mail: node addresses, the MSGID serial of a
// message, and the three binary headers (type 2+ packet header, packed
// message header, stored message header). Every number in the files is an
// unsigned 16-bit little-endian word; the headers are built byte by byte, so
// the host's byte order and struct padding never reach the disk.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frame/fido_address.h"

namespace zelto {

// The numbers of an address that the posting has checked (IsFidoAddress);
// 0:0/0 for a text that is none.
inline FidoAddress AddressNumbers(std::string_view text) {
  return ParseFidoAddress(text).value_or(FidoAddress{});
}

// The address text without its point part, domain kept: "2:2448/9999.1@fidonet.org"
// gives "2:2448/9999@fidonet.org".
std::string AddressWithoutPoint(std::string_view text);

// The address as the FTS-4001 INTL line carries it: numbers only, no point
// and no domain ("2:2448/9999.1@fidonet.org" gives "2:2448/9999").
std::string IntlAddress(std::string_view text);

// Where the MSGID serials of a run come from: the serial the node used last,
// and how the run keeps a new one before a message carries it.
struct SerialSource {
  std::uint32_t last = 0;  // 0: none used yet
  // Keeps serial as the node's last one, on the disk; false (said why on
  // standard error) when it cannot. Empty: kept in memory only.
  std::function<bool(std::uint32_t serial)> keep;
};

// The next serial: max(last + 1, now as a 32-bit Unix time), so that no two
// messages of a node share one, whatever the clock does between runs. It is
// kept before it is returned; none when it could not be kept.
std::optional<std::uint32_t> DrawSerial(SerialSource& source, std::time_t now);

// A serial as the MSGID and the packet name carry it: eight lower-case hex digits.
std::string SerialText(std::uint32_t serial);

// The 19-character FidoNet date "05 Dec 26  04:08:32" of a local time.
std::string FidoDateText(const std::tm& tm);

// The longest names and subject that fit the fixed header fields with their
// terminating NUL; longer texts are cut.
inline constexpr std::size_t kFidoNameLength = 35;
inline constexpr std::size_t kFidoSubjectLength = 71;

// Appends value as an unsigned 16-bit little-endian word (low 16 bits).
inline void PutWord(std::string& bytes, int value) {
  const auto word = static_cast<std::uint16_t>(value);
  bytes += static_cast<char>(word & 0xFF);
  bytes += static_cast<char>(word >> 8);
}

// Type 2+ packet header, 58 bytes.
struct PacketHeader {
  FidoAddress origin;  // zone, net, node and point fields
  FidoAddress destination;
  int year = 0;   // four digits
  int month = 0;  // 0 = January
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int baud = 0;
  int packetType = 2;
  int productCode = 0x1A;  // low byte at 24, high byte at 42
  int revisionMajor = 2;
  int revisionMinor = 0x5D;
  int auxNet = 0;
  int capabilityWord = 0x0001;  // with its byte-swapped copy at 40
};
inline constexpr std::size_t kPacketHeaderSize = 58;
std::string PacketHeaderBytes(const PacketHeader& header);

// Packed message header, 34 bytes behind the packet header.
struct PackedMessageHeader {
  int messageType = 2;
  FidoAddress origin;       // net and node only
  FidoAddress destination;  // net and node only
  int attribute = 0;
  int cost = 0;
  std::string dateTime;  // 19 characters, NUL-padded to 20 bytes
};
inline constexpr std::size_t kPackedMessageHeaderSize = 34;
std::string PackedMessageHeaderBytes(const PackedMessageHeader& header);

// Stored (*.msg) message header, 190 bytes.
struct StoredMessageHeader {
  std::string fromUserName;  // at most 35 characters
  std::string toUserName;    // at most 35 characters
  std::string subject;       // at most 71 characters
  std::string dateTime;      // 19 characters
  int timesRead = 0;
  FidoAddress origin;  // zone, net, node and point fields
  FidoAddress destination;
  int cost = 0;
  int replyTo = 0;
  int attribute = 0x0181;  // Private, Kill/Sent, Local
  int nextReply = 0;
};
inline constexpr std::size_t kStoredMessageHeaderSize = 190;
std::string StoredMessageHeaderBytes(const StoredMessageHeader& header);

}  // namespace zelto

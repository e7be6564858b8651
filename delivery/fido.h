// FidoNet records of the posted mail: node addresses, the MSGID number of a
// message, and the three binary headers (type 2+ packet header, packed
// message header, stored message header). Every number in the files is an
// unsigned 16-bit little-endian word; the headers are built byte by byte, so
// the host's byte order and struct padding never reach the disk.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace zelto {

struct FidoAddress {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;
};

// Reads zone:net/node[.point] as the C library's decimal conversion would
// (leading blanks, a sign, digits up to the first non-digit, none gives 0):
// zone from the start, net behind the first ":", node behind the first "/",
// point behind the first "." (0 without one); a missing separator reads that
// number from the start of the text.
FidoAddress ParseFidoAddress(std::string_view text);

// The address text before its first "." (the whole text without one).
std::string AddressWithoutPoint(std::string_view text);

// The CRC-32 of ZIP with a-z upper-cased, no final inversion, and the result
// read as a signed 32-bit value whose absolute value is returned.
std::uint32_t StampCrc(std::string_view text);

// "%Y%m%d%H%M%S" of tm followed by counter as "%02i".
std::string MessageStamp(const std::tm& tm, int counter);

// The eight lower-case hex digits of StampCrc over the stamp of the local
// time t and the current counter, which then advances by one.
std::string NextMsgIdSerial(std::time_t t, int& messageCounter);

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

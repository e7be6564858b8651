/*
 * Turns addresses, serials, dates and header structs into the text and bytes that posted mail
 * carries. The text helpers cut an address at its domain or point, draw and print a serial, and
 * format a date that fits the headers' 20-byte field. The three header builders append field after
 * field to a string, so the order of the statements is the disk layout and no offset is stored
 * anywhere. The only state is the caller's SerialSource, which DrawSerial advances.
 */
#include "delivery/fido.h"

#include <algorithm>
#include <cstdio>

#include "frame/clock.h"
#include "frame/date_lines.h"
#include "frame/text.h"

namespace zelto {

namespace {

void PutZeros(std::string& bytes, int count) {
  bytes.append(static_cast<std::size_t>(count), '\0');
}

// A blank-filled fixed field holding text, its NUL, and blanks to the end.
void PutTextField(std::string& bytes, const std::string& text, std::size_t width) {
  // One byte is held back for the NUL, so a text of 36 characters in a 36-byte field loses its
  // last. "Al" there gives two letters, the NUL and 33 blanks.
  std::string field = Left(text, static_cast<int>(width - 1));
  field += '\0';
  field.resize(width, ' ');
  bytes += field;
}

// The address before its domain: a dotted domain holds no point.
std::string_view WithoutDomain(std::string_view text) { return text.substr(0, text.find('@')); }

}  // namespace

std::string AddressWithoutPoint(std::string_view text) {
  const std::string_view numbers = WithoutDomain(text);
  return std::string(numbers.substr(0, numbers.find('.'))) +
         std::string(text.substr(numbers.size()));
}

std::string IntlAddress(std::string_view text) {
  const std::string_view numbers = WithoutDomain(text);
  return std::string(numbers.substr(0, numbers.find('.')));
}

std::optional<std::uint32_t> DrawSerial(SerialSource& source, std::time_t now) {
  // Serials are 32-bit and wrap around; the clock is read the same way.
  const std::uint32_t next = source.last + 1u;
  const auto clock = static_cast<std::uint32_t>(now);
  // With last at 1000 and the clock at 900 this gives 1001; with the clock at 5000 it gives 5000.
  const std::uint32_t serial = std::max(next, clock);
  // Keeping comes before last moves on, so a failed keep leaves the source as it was. An empty
  // keep counts as success.
  if (source.keep && !source.keep(serial)) return std::nullopt;
  source.last = serial;
  return serial;
}

std::string SerialText(std::uint32_t serial) {
  return Format("%08x", static_cast<unsigned>(serial));
}

std::string FidoDateText(const std::tm& tm) {
  // The English abbreviation, whatever the locale says.
  const std::string month =
      tm.tm_mon >= 0 && tm.tm_mon < 12
          ? " " + std::string(kMonthNames[tm.tm_mon].english.substr(0, 3)) + " "
          : " ??? ";
  // Also folds a negative value into 0 to 99 (-1 gives 99), so each field stays two digits wide
  // and the date 19 characters long.
  const auto twoDigits = [](int value) { return ((value % 100) + 100) % 100; };
  return Format("%02d", twoDigits(tm.tm_mday)) + month +
         Format("%02d  %02d:%02d:%02d", twoDigits(tm.tm_year + 1900), twoDigits(tm.tm_hour),
                twoDigits(tm.tm_min), twoDigits(tm.tm_sec));
}

std::string PacketHeaderBytes(const PacketHeader& h) {
  std::string bytes;
  PutWord(bytes, h.origin.node);
  PutWord(bytes, h.destination.node);
  PutWord(bytes, h.year);
  PutWord(bytes, h.month);
  PutWord(bytes, h.day);
  PutWord(bytes, h.hour);
  PutWord(bytes, h.minute);
  PutWord(bytes, h.second);
  PutWord(bytes, h.baud);
  PutWord(bytes, h.packetType);
  PutWord(bytes, h.origin.net);
  PutWord(bytes, h.destination.net);
  bytes += static_cast<char>(h.productCode & 0xFF);
  bytes += static_cast<char>(h.revisionMajor);
  PutZeros(bytes, 8);  // no packet password
  PutWord(bytes, h.origin.zone);
  PutWord(bytes, h.destination.zone);
  PutWord(bytes, h.auxNet);
  // The capability word twice: byte-swapped here, as it is at 44, so that a
  // reader can tell a type 2+ packet from an older type 2 one.
  bytes += static_cast<char>((h.capabilityWord >> 8) & 0xFF);
  bytes += static_cast<char>(h.capabilityWord & 0xFF);
  bytes += static_cast<char>((h.productCode >> 8) & 0xFF);
  bytes += static_cast<char>(h.revisionMinor);
  // In file order 0x0001 is 00 01 at offset 40 and 01 00 here at 44.
  PutWord(bytes, h.capabilityWord);
  // The zones stand twice, at 34 and again here at 46; both pairs come from the same fields and
  // must stay equal.
  PutWord(bytes, h.origin.zone);
  PutWord(bytes, h.destination.zone);
  PutWord(bytes, h.origin.point);
  PutWord(bytes, h.destination.point);
  PutZeros(bytes, 4);  // product-specific data
  return bytes;
}

std::string PackedMessageHeaderBytes(const PackedMessageHeader& h) {
  std::string bytes;
  PutWord(bytes, h.messageType);
  PutWord(bytes, h.origin.node);
  PutWord(bytes, h.destination.node);
  PutWord(bytes, h.origin.net);
  PutWord(bytes, h.destination.net);
  PutWord(bytes, h.attribute);
  PutWord(bytes, h.cost);
  std::string date = Left(h.dateTime, 19);
  // Cutting to 19 before padding to 20 leaves at least one NUL at the end, whatever the length of
  // the text.
  date.resize(20, '\0');
  bytes += date;
  return bytes;
}

std::string StoredMessageHeaderBytes(const StoredMessageHeader& h) {
  std::string bytes;
  PutTextField(bytes, h.fromUserName, 36);
  PutTextField(bytes, h.toUserName, 36);
  PutTextField(bytes, h.subject, 72);
  std::string date = Left(h.dateTime, 19);
  date.resize(20, '\0');
  bytes += date;
  PutWord(bytes, h.timesRead);
  // The order differs from the packed header: destination comes first for node, zone and point,
  // but origin first for net. The words here and the 164 bytes before them make 190.
  PutWord(bytes, h.destination.node);
  PutWord(bytes, h.origin.node);
  PutWord(bytes, h.cost);
  PutWord(bytes, h.origin.net);
  PutWord(bytes, h.destination.net);
  PutWord(bytes, h.destination.zone);
  PutWord(bytes, h.origin.zone);
  PutWord(bytes, h.destination.point);
  PutWord(bytes, h.origin.point);
  PutWord(bytes, h.replyTo);
  PutWord(bytes, h.attribute);
  PutWord(bytes, h.nextReply);
  return bytes;
}

}  // namespace zelto

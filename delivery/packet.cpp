#include "delivery/packet.h"

#include <sys/stat.h>

#include <cerrno>

#include "delivery/body_filter.h"
#include "delivery/fido.h"
#include "delivery/mail_file.h"
#include "frame/files.h"
#include "frame/text.h"

namespace zelto {

namespace {

// MSGIDs drawn before giving up when every packet name is already taken.
constexpr int kNameTries = 100;

// The header date and time, and the same address in every origin and
// destination field; a packet header names nodes, so the points stay 0.
PacketHeader MakePacketHeader(const FidoAddress& address, const std::tm& tm) {
  PacketHeader header;
  header.origin = address;
  header.origin.point = 0;
  header.destination = header.origin;
  header.year = tm.tm_year + 1900;
  header.month = tm.tm_mon;
  header.day = tm.tm_mday;
  header.hour = tm.tm_hour;
  header.minute = tm.tm_min;
  header.second = tm.tm_sec;
  return header;
}

// Names and subject as NUL-terminated texts, then the message text up to
// where the report body begins.
std::string EchomailHead(const Settings& settings, const std::string& nodeAddress,
                         const std::string& subject, const std::string& areaTag,
                         const std::string& msgId) {
  std::string bytes = Left(settings.ANECHOEMPFAENGER, kFidoNameLength);
  bytes += '\0';
  bytes += Left(settings.ABSENDERNAME, kFidoNameLength);
  bytes += '\0';
  bytes += Left(subject, kFidoSubjectLength);
  bytes += '\0';
  bytes += "AREA:" + areaTag + "\r";
  bytes += "\x01MSGID: " + nodeAddress + " " + msgId + "\r";
  bytes +=
      "\x01"
      "CHRS: IBMPC 2\r";
  return bytes;
}

// Origin and SEEN-BY behind the body, the NUL that ends the message text and
// the zero word that ends the packet. SEEN-BY lists net/node pairs only.
std::string EchomailTail(const Settings& settings, const std::string& nodeAddress,
                         const FidoAddress& address) {
  std::string bytes = " * Origin: " + settings.ORIGIN + " (" + nodeAddress + ")\r";
  bytes += Format("SEEN-BY: %d/%d\r", address.net, address.node);
  bytes.append(3, '\0');
  return bytes;
}

bool NameTaken(const std::string& name) {
  struct stat info {};
  return lstat(name.c_str(), &info) == 0;
}

// How one try at a packet's name ended: a name taken meanwhile asks for a
// new MSGID and name.
enum class PacketTry { kWritten, kFailed, kNameTaken };

// One try at the packet under name; shows and logs its own failures.
PacketTry WritePacketAs(const PostingContext& posting, const DirectoryWriter& writer,
                        const std::string& name, const std::string& msgId, const std::tm& tm,
                        const std::string& nodeAddress, const std::string& subject,
                        const std::string& areaTag, const std::string& sectionOptions) {
  PendingFile pending;
  const Status created = CreatePendingMailFile(writer, posting.settings.INBOUNDDIR, pending);
  if (!created.ok()) {
    ShowCannotCreate(posting, "packet", name, created);
    return PacketTry::kFailed;
  }
  ShowMailFileLine(posting.console, "PktFile  ", name);

  const FidoAddress address = AddressNumbers(nodeAddress);
  PackedMessageHeader message;
  message.origin = address;
  message.destination = address;
  message.dateTime = FidoDateText(tm);
  Status status = WritePendingFile(
      pending, PacketHeaderBytes(MakePacketHeader(address, tm)) +
                   PackedMessageHeaderBytes(message) +
                   EchomailHead(posting.settings, nodeAddress, subject, areaTag, msgId) +
                   ReportBody(posting.report, sectionOptions) +
                   EchomailTail(posting.settings, nodeAddress, address));
  if (status.ok()) status = PublishMailFile(writer, pending, name);
  if (status.ok()) return PacketTry::kWritten;
  if (NameTaken(status)) return PacketTry::kNameTaken;
  ShowWriteFailed(posting, "packet", name, status);
  return PacketTry::kFailed;
}

}  // namespace

bool WriteEchomailPacket(const PostingContext& posting, const std::string& nodeAddress,
                         const std::string& subject, const std::string& areaTag,
                         const std::string& sectionOptions) {
  // One instant fills every date field and the stamp of all tries.
  const std::time_t now = posting.clock.now();
  const std::tm tm = LocalTime(now);
  const std::optional<DirectoryWriter> writer =
      MailDirectoryWriter(posting, "packet", posting.settings.INBOUNDDIR);
  if (!writer) return false;
  std::string name;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::optional<std::uint32_t> serial = NextSerial(posting, "packet", now);
    if (!serial) return false;
    const std::string msgId = SerialText(*serial);
    name = posting.settings.INBOUNDDIR + msgId + ".pkt";
    if (NameTaken(name)) continue;
    const PacketTry result = WritePacketAs(posting, *writer, name, msgId, tm, nodeAddress, subject,
                                           areaTag, sectionOptions);
    // A name that appeared meanwhile takes a new MSGID.
    if (result != PacketTry::kNameTaken) return result == PacketTry::kWritten;
  }
  ShowCannotCreate(posting, "packet", name, Failed(EEXIST));
  return false;
}

}  // namespace zelto

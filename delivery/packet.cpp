#include "delivery/packet.h"

#include <sys/stat.h>

#include "delivery/body_filter.h"
#include "delivery/fido.h"
#include "delivery/mail_file.h"
#include "frame/files.h"
#include "frame/run.h"
#include "frame/text.h"

namespace zelto {

namespace {

// MSGIDs drawn before giving up when every packet name is already taken.
constexpr int kNameTries = 100;

void PutZeros(std::string& bytes, int count) { bytes.append(static_cast<std::size_t>(count), '\0'); }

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
std::string EchomailHead(const Run& run, const std::string& nodeAddress, const std::string& subject,
                         const std::string& areaTag, const std::string& msgId) {
  std::string bytes = Left(run.settings.ANECHOEMPFAENGER, kFidoNameLength);
  bytes += '\0';
  bytes += Left(run.settings.ABSENDERNAME, kFidoNameLength);
  bytes += '\0';
  bytes += Left(subject, kFidoSubjectLength);
  bytes += '\0';
  bytes += "AREA:" + areaTag + "\r";
  bytes += "\x01MSGID: " + nodeAddress + " " + msgId + "\r";
  bytes += "\x01" "CHRS: IBMPC 2\r";
  return bytes;
}

// Origin and SEEN-BY behind the body, the NUL that ends the message text and
// the zero word that ends the packet. SEEN-BY lists net/node pairs only.
std::string EchomailTail(const Run& run, const std::string& nodeAddress, const FidoAddress& address) {
  std::string bytes = " * Origin: " + run.settings.ORIGIN + " (" + nodeAddress + ")\r";
  bytes += Format("SEEN-BY: %d/%d\r", address.net, address.node);
  PutZeros(bytes, 3);
  return bytes;
}

bool NameTaken(const std::string& name) {
  struct stat info {};
  return lstat(name.c_str(), &info) == 0;
}

// One try at the packet under name; shows and logs its own failures.
PublishResult WritePacketAs(Run& run, const std::string& name, const std::string& msgId, const std::tm& tm,
                            const std::string& nodeAddress, const std::string& subject,
                            const std::string& areaTag, const std::string& sectionOptions) {
  PendingMailFile pending;
  if (!CreatePendingMailFile(run.settings.INBOUNDDIR, pending)) {
    ReportCannotCreate(run, name);
    return PublishResult::kFailed;
  }
  ShowMailFileLine(run, "PktFile  ", name);

  const FidoAddress address = ParseFidoAddress(nodeAddress);
  PackedMessageHeader message;
  message.origin = address;
  message.destination = address;
  message.dateTime = FidoDateText(tm);
  bool written = WriteMailBytes(pending, PacketHeaderBytes(MakePacketHeader(address, tm)) +
                                             PackedMessageHeaderBytes(message) +
                                             EchomailHead(run, nodeAddress, subject, areaTag, msgId));
  FilePtr report = OpenShared(run.reportFileName, "r");
  if (!report) {
    ReportReportMissing(run);
    return PublishResult::kFailed;
  }
  written = CopyReportBody(report.get(), pending.file.get(), sectionOptions) && written;
  report.reset();
  written = WriteMailBytes(pending, EchomailTail(run, nodeAddress, address)) && written;
  const PublishResult result = written ? PublishMailFile(pending, name) : PublishResult::kFailed;
  if (result == PublishResult::kFailed) ReportWriteFailed(run, name);
  return result;
}

}  // namespace

void MonthAbbreviation(int month, std::string& target) {
  static constexpr const char* kMonths[12] = {" Jan ", " Feb ", " Mar ", " Apr ", " May ", " Jun ",
                                              " Jul ", " Aug ", " Sep ", " Oct ", " Nov ", " Dec "};
  if (month >= 1 && month <= 12) target = kMonths[month - 1];
}

std::string FidoDateText(const std::tm& tm) {
  std::string month = " ??? ";
  MonthAbbreviation(tm.tm_mon + 1, month);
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
  PutWord(bytes, h.capabilityWord);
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
  date.resize(20, '\0');
  bytes += date;
  return bytes;
}

void WriteEchomailPacket(Run& run, const std::string& nodeAddress, const std::string& subject,
                         const std::string& areaTag, const std::string& sectionOptions) {
  // One instant fills every date field and the stamp of all tries.
  const std::time_t now = run.clock.now();
  const std::tm tm = LocalTime(now);
  std::string name;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    const std::string msgId = MakeMsgIdNumber(now, run.messageCounter);
    name = run.settings.INBOUNDDIR + msgId + ".pkt";
    if (NameTaken(name)) continue;
    switch (WritePacketAs(run, name, msgId, tm, nodeAddress, subject, areaTag, sectionOptions)) {
      case PublishResult::kPublished: run.exitCode = 13; return;
      case PublishResult::kFailed: return;
      case PublishResult::kNameTaken: continue;  // appeared meanwhile: a new MSGID
    }
  }
  ReportCannotCreate(run, name);
}

}  // namespace zelto

#include "delivery/netmail.h"

#include <filesystem>

#include "delivery/body_filter.h"
#include "delivery/fido.h"
#include "delivery/mail_file.h"
#include "frame/files.h"
#include "frame/run.h"
#include "frame/text.h"

namespace zelto {

namespace {

// Numbers tried behind the first free one when others take them meanwhile.
constexpr int kNumberTries = 100;

// The first number a message of ours may take: the tosser keeps its
// highwater mark in 1.msg and may overwrite it.
constexpr std::int64_t kFirstMessageNumber = 2;

// A blank-filled fixed field holding text, its NUL, and blanks to the end.
void PutTextField(std::string& bytes, const std::string& text, std::size_t width) {
  std::string field = Left(text, static_cast<int>(width - 1));
  field += '\0';
  field.resize(width, ' ');
  bytes += field;
}

bool IsMessageFileName(std::string name) {
  LowerCase(name);
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".msg") == 0;
}

std::int64_t NextNumber(const std::string& directory) {
  std::int64_t candidate = kFirstMessageNumber;
  std::error_code error;
  std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    std::error_code statError;
    if (!it->is_regular_file(statError)) continue;
    const std::string name = it->path().filename().string();
    if (!IsMessageFileName(name)) continue;
    const std::int64_t number = ReadNumber(name.substr(0, name.find('.')));
    if (number >= candidate) candidate = SaturatingAdd(number, 1);
  }
  return candidate;
}

std::string MessageFileName(const std::string& directory, std::int64_t number) {
  return directory + Format("%lld.msg", static_cast<long long>(number));
}

// The header and the control lines that open the message text.
std::string NetmailHead(const Run& run, const std::string& ownAddress, const std::string& recipientName,
                        const std::string& subject, const std::string& recipientAddress,
                        const std::string& msgId, const std::tm& tm) {
  StoredMessageHeader header;
  header.fromUserName = run.settings.ABSENDERNAME;
  header.toUserName = recipientName;
  header.subject = subject;
  header.dateTime = FidoDateText(tm);
  header.origin = ParseFidoAddress(ownAddress);
  header.destination = ParseFidoAddress(recipientAddress);
  const std::string own = AddressWithoutPoint(ownAddress);
  std::string bytes = StoredMessageHeaderBytes(header);
  bytes += "\x01INTL " + AddressWithoutPoint(recipientAddress) + " " + own + "\r";
  bytes += "\x01MSGID: " + own + " " + msgId + "\r";
  bytes += "\x01PID: " + std::string(kVersion) + "\r";
  bytes += "\x01" "CHRS: IBMPC 2\r";
  if (header.destination.point > 0) bytes += Format("\x01TOPT %d\r", header.destination.point);
  if (header.origin.point > 0) bytes += Format("\x01" "FMPT %d\r", header.origin.point);
  return bytes;
}

}  // namespace

std::string StoredMessageHeaderBytes(const StoredMessageHeader& h) {
  std::string bytes;
  PutTextField(bytes, h.fromUserName, 36);
  PutTextField(bytes, h.toUserName, 36);
  PutTextField(bytes, h.subject, 72);
  std::string date = Left(h.dateTime, 19);
  date.resize(20, '\0');
  bytes += date;
  PutWord(bytes, h.timesRead);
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

std::string NextMessageNumber(const std::string& directory) {
  return MessageFileName(directory, NextNumber(directory));
}

void WriteNetmailMessage(Run& run, const std::string& ownAddress, const std::string& recipientName,
                         const std::string& subject, const std::string& recipientAddress,
                         const std::string& sectionOptions) {
  const std::time_t now = run.clock.now();
  const std::tm tm = LocalTime(now);
  const std::string& directory = run.settings.NETMAILDIR;
  std::int64_t number = NextNumber(directory);
  std::string name = MessageFileName(directory, number);
  const std::string msgId = MakeMsgIdNumber(now, run.messageCounter);
  ShowMailFileLine(run, "MsgFile  ", name);

  PendingMailFile pending;
  if (!CreatePendingMailFile(directory, pending)) {
    ReportCannotCreate(run, name);
    return;
  }
  bool written = WriteMailBytes(
      pending, NetmailHead(run, ownAddress, recipientName, subject, recipientAddress, msgId, tm));
  FilePtr report = OpenShared(run.reportFileName, "r");
  if (!report) {
    ReportReportMissing(run);
    return;
  }
  written = CopyReportBody(report.get(), pending.file.get(), sectionOptions) && written;
  report.reset();
  written = WriteMailBytes(pending, std::string(1, '\0')) && written;
  if (!written) {
    ReportWriteFailed(run, name);
    return;
  }
  // The message text names no file number, so a number taken meanwhile only
  // moves the finished file on to the next one.
  for (int attempt = 0; attempt < kNumberTries; ++attempt) {
    switch (PublishMailFile(pending, name)) {
      case PublishResult::kPublished: run.exitCode = 13; return;
      case PublishResult::kFailed: ReportWriteFailed(run, name); return;
      case PublishResult::kNameTaken:
        number = SaturatingAdd(number, 1);
        name = MessageFileName(directory, number);
        ShowMailFileLine(run, "MsgFile  ", name);
        break;
    }
  }
  ReportCannotCreate(run, name);
}

}  // namespace zelto

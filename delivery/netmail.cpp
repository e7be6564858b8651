#include "delivery/netmail.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "delivery/body_filter.h"
#include "delivery/fido.h"
#include "delivery/mail_file.h"
#include "frame/files.h"
#include "frame/text.h"
#include "frame/version.h"

namespace zelto {

namespace {

// Numbers tried behind the first free one when others take them meanwhile.
constexpr int kNumberTries = 100;

// The first number a message of ours may take: the tosser keeps its
// highwater mark in 1.msg and may overwrite it.
constexpr std::int64_t kFirstMessageNumber = 2;
constexpr std::int64_t kLastMessageNumber = 2147483647;

bool IsMessageFileName(std::string name) {
  LowerCase(name);
  return name.size() >= 4 && name.compare(name.size() - 4, 4, ".msg") == 0;
}

// The numbers of the directory's *.msg names: the highest of its plain files
// (what a tosser numbers on from), and every number a name of any kind takes.
struct MessageNumbers {
  std::int64_t highest = kFirstMessageNumber - 1;
  std::set<std::int64_t> taken;
};

MessageNumbers ListMessageNumbers(const std::string& directory) {
  MessageNumbers numbers;
  std::error_code error;
  std::filesystem::directory_iterator it(directory.empty() ? "." : directory, error);
  for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!IsMessageFileName(name)) continue;
    const std::int64_t number = ReadNumber(name.substr(0, name.find('.')));
    // Message numbers are 31-bit: a bigger one, planted or broken, would
    // leave no number free behind it, so it does not count.
    if (number > kLastMessageNumber) continue;
    numbers.taken.insert(number);
    std::error_code statError;
    if (it->is_regular_file(statError)) numbers.highest = std::max(numbers.highest, number);
  }
  return numbers;
}

// The lowest number from 2 on that no name takes.
std::int64_t LowestFreeMessageNumber(const MessageNumbers& numbers) {
  std::int64_t candidate = kFirstMessageNumber;
  for (auto it = numbers.taken.lower_bound(candidate);
       it != numbers.taken.end() && *it == candidate; ++it) {
    ++candidate;
  }
  return candidate;
}

// One above the highest number; when that is past the last number a message
// may have, the lowest free one.
std::int64_t FirstFreeMessageNumber(const std::string& directory) {
  const MessageNumbers numbers = ListMessageNumbers(directory);
  if (numbers.highest < kLastMessageNumber) return numbers.highest + 1;
  return LowestFreeMessageNumber(numbers);
}

// The number to try when number was taken meanwhile.
std::int64_t NumberAfter(const std::string& directory, std::int64_t number) {
  if (number < kLastMessageNumber) return number + 1;
  return LowestFreeMessageNumber(ListMessageNumbers(directory));
}

std::string MessageFileName(const std::string& directory, std::int64_t number) {
  return directory + Format("%lld.msg", static_cast<long long>(number));
}

// The header and the control lines that open the message text.
std::string NetmailHead(const Settings& settings, const std::string& ownAddress,
                        const std::string& recipientName, const std::string& subject,
                        const std::string& recipientAddress, const std::string& msgId,
                        const std::tm& tm) {
  StoredMessageHeader header;
  header.fromUserName = settings.ABSENDERNAME;
  header.toUserName = recipientName;
  header.subject = subject;
  header.dateTime = FidoDateText(tm);
  header.origin = AddressNumbers(ownAddress);
  header.destination = AddressNumbers(recipientAddress);
  std::string bytes = StoredMessageHeaderBytes(header);
  bytes += "\x01INTL " + IntlAddress(recipientAddress) + " " + IntlAddress(ownAddress) + "\r";
  bytes += "\x01MSGID: " + AddressWithoutPoint(ownAddress) + " " + msgId + "\r";
  bytes += "\x01PID: " + std::string(kVersion) + "\r";
  bytes +=
      "\x01"
      "CHRS: IBMPC 2\r";
  if (header.destination.point > 0) bytes += Format("\x01TOPT %d\r", header.destination.point);
  if (header.origin.point > 0)
    bytes += Format(
        "\x01"
        "FMPT %d\r",
        header.origin.point);
  return bytes;
}

}  // namespace

std::string NextMessageFileName(const std::string& directory) {
  return MessageFileName(directory, FirstFreeMessageNumber(directory));
}

bool WriteNetmailMessage(const PostingContext& posting, const std::string& ownAddress,
                         const std::string& recipientName, const std::string& subject,
                         const std::string& recipientAddress, const std::string& sectionOptions) {
  const std::time_t now = posting.clock.now();
  const std::tm tm = LocalTime(now);
  const std::string& directory = posting.settings.NETMAILDIR;
  const std::optional<DirectoryWriter> writer =
      MailDirectoryWriter(posting, "netmail message", directory);
  if (!writer) return false;
  std::int64_t number = FirstFreeMessageNumber(directory);
  std::string name = MessageFileName(directory, number);
  const std::optional<std::uint32_t> serial = NextSerial(posting, "netmail message", now);
  if (!serial) return false;
  const std::string msgId = SerialText(*serial);
  ShowMailFileLine(posting.console, "MsgFile  ", name);

  PendingFile pending;
  const Status created = CreatePendingMailFile(*writer, directory, pending);
  if (!created.ok()) {
    ShowCannotCreate(posting, "netmail message", name, created);
    return false;
  }
  const Status written = WritePendingFile(
      pending, NetmailHead(posting.settings, ownAddress, recipientName, subject, recipientAddress,
                           msgId, tm) +
                   ReportBody(posting.report, sectionOptions) + std::string(1, '\0'));
  if (!written.ok()) {
    ShowWriteFailed(posting, "netmail message", name, written);
    return false;
  }
  // The message text names no file number, so a number taken meanwhile only
  // moves the finished file on to the next one.
  for (int attempt = 0; attempt < kNumberTries; ++attempt) {
    const Status published = PublishMailFile(*writer, pending, name);
    if (published.ok()) return true;
    if (!NameTaken(published)) {
      ShowWriteFailed(posting, "netmail message", name, published);
      return false;
    }
    number = NumberAfter(directory, number);
    name = MessageFileName(directory, number);
    ShowMailFileLine(posting.console, "MsgFile  ", name);
  }
  ShowCannotCreate(posting, "netmail message", name, Failed(EEXIST));
  return false;
}

}  // namespace zelto

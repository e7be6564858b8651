/*
 * Wraps the steps by which a mail file reaches its directory, and words their failures.
 * MailDirectoryWriter settles who writes, CreatePendingMailFile opens a pending file under that
 * writer, and PublishMailFile gives it its final name. Those last two only return a Status, which
 * the caller hands to ShowCannotCreate or ShowWriteFailed; MailDirectoryWriter and NextSerial show
 * their own failure and return nothing.
 */
#include "delivery/mail_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame/console.h"
#include "frame/console_texts.h"
#include "frame/failure.h"
#include "frame/runlog.h"
#include "frame/text.h"

namespace zelto {

FailureChannels ChannelsOf(const PostingContext& posting) {
  return {posting.console, posting.settings, posting.clock};
}

Status CreatePendingMailFile(const DirectoryWriter& writer, const std::string& directory,
                             PendingFile& pending) {
  // The named object lives until the function returns and so spans the whole call below; an
  // unnamed temporary would be gone before it.
  const WriteAs as(writer);
  return CreatePendingFileIn(directory, pending);
}

Status PublishMailFile(const DirectoryWriter& writer, PendingFile& pending,
                       const std::string& name) {
  const WriteAs as(writer);
  // kNoReplace asks that a file already standing under this name be left alone, so the caller must
  // check the Status.
  return PublishPendingFile(pending, name, PublishMode::kNoReplace);
}

std::optional<DirectoryWriter> MailDirectoryWriter(const PostingContext& posting,
                                                   std::string_view kind,
                                                   const std::string& directory) {
  const DirectoryWriter writer = WriterOfDirectory(directory);
  if (writer.usable) return writer;
  // Only the messages use ".", as an empty name would read as a gap; the lookup above gets the
  // directory as given.
  const std::string shown = directory.empty() ? "." : directory;
  ShowFailure(ChannelsOf(posting),
              {ConsoleSays(posting.console, ConsoleText::kCannotWriteInto, {shown}),
               RunLogEntry{RunLogKind::FileError, shown},
               "cannot create " + std::string(kind) + " in '" + shown + "'",
               writer.problem + "; refused when run as root"});
  return std::nullopt;
}

void ShowMailFileLine(Console& console, std::string_view label, const std::string& name) {
  SetColor(console, 15, 0);
  Print(console, label);
  SetColor(console, 10, 0);
  Print(console, name + "\n");
  // Back to colour 7, or whatever is printed next would keep the colour of the name.
  SetColor(console, 7, 0);
}

void ShowCannotCreate(const PostingContext& posting, std::string_view kind, const std::string& name,
                      const Status& status) {
  ShowFailure(ChannelsOf(posting),
              {"\n" + ConsoleSays(posting.console, ConsoleText::kCannotOpenFile, {name}) + "\n",
               RunLogEntry{RunLogKind::FileError, name},
               "cannot create " + std::string(kind) + " '" + name + "'", status.Reason()});
}

std::optional<std::uint32_t> NextSerial(const PostingContext& posting, std::string_view kind,
                                        std::time_t now) {
  const std::optional<std::uint32_t> serial = DrawSerial(posting.serials, now);
  if (!serial) {
    // The std::nullopt stands where the other failures pass a run log entry: this one has no file
    // to name there. The empty serial is still returned, and the caller must not write a message
    // without one.
    ShowFailure(ChannelsOf(posting),
                {ConsoleSays(posting.console, ConsoleText::kNoMsgid), std::nullopt,
                 "cannot write " + std::string(kind), "no MSGID serial could be kept"});
  }
  return serial;
}

void ShowWriteFailed(const PostingContext& posting, std::string_view kind, const std::string& name,
                     const Status& status) {
  ShowFailure(ChannelsOf(posting),
              {"\n" + ConsoleSays(posting.console, ConsoleText::kCannotWriteFile, {name}) + "\n",
               RunLogEntry{RunLogKind::FileError, name},
               "cannot write " + std::string(kind) + " '" + name + "'", status.Reason()});
}

}  // namespace zelto

// Configuration reader: whatever the file holds, every value stays within its
// design capacity, directory settings end in "/", the names that are matched
// are upper case, and the entries the posting cuts apart can be cut apart.
#include <cstdio>

#include "delivery/fido.h"
#include "delivery/posting.h"
#include "frame/configuration.h"
#include "frame/files.h"
#include "fuzz/fuzz_support.h"

namespace {

bool HasLowerCase(std::string_view text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelto;
  using fuzz::Expect;
  if (size == 0) return 0;
  // Read as the file is read: in pieces of a 1024-byte line buffer.
  zelto::FilePtr file(fmemopen(const_cast<std::uint8_t*>(data), size, "rb"));
  if (!file) return 0;
  Settings settings;
  // Both character sets: the first byte picks one, as a whole file would.
  settings.charset = (data[0] & 1) != 0 ? Charset::kUtf8 : Charset::kCp437;
  std::string line;
  while (ReadLinePiece(file.get(), line)) ApplyConfigurationLine(settings, line);
  ApplyConfigurationDefaults(settings);

  Expect(static_cast<std::size_t>(settings.MAILER) < kDialectCount, "MAILER out of range");
  Expect(settings.runLogEnabled || settings.ZELTOLOGFILE.empty(),
         "a run log name without the run log");
  for (const std::string* dir : {&settings.INBOUNDDIR, &settings.NETMAILDIR}) {
    Expect(dir->empty() || dir->back() == '/', "directory without its separator");
  }
  Expect(settings.ORIGIN.size() <= kOriginCapacity, "ORIGIN beyond its capacity");
  Expect(settings.SYSOP.size() <= kSysopCapacity, "SYSOP beyond its capacity");
  Expect(settings.ABSENDERNAME.size() <= kNameCapacity, "ABSENDERNAME beyond its capacity");
  Expect(!settings.ANECHOEMPFAENGER.empty() && settings.ANECHOEMPFAENGER.size() <= kNameCapacity,
         "ANECHOEMPFAENGER empty or beyond its capacity");
  for (const MailerLogEntry& entry : settings.MAILERLOG) {
    const std::string name = entry.lineName.value_or("");
    Expect(name.size() <= kLineNameLength, "line name beyond 15 characters");
    Expect(!HasLowerCase(name), "line name not upper case");
    Expect(name != "X", "a line named X is not numbered");
  }
  for (const std::string& entry : settings.ECHOAREA) {
    Expect(!HasLowerCase(entry), "ECHOAREA entry not upper case");
    const EntryParts parts = SplitSectionOptions(entry);
    Expect(parts.rest.size() <= entry.size(), "entry grew");
    ParseFidoAddress(parts.rest);
  }
  for (const std::string& entry : settings.ANNAME) {
    const EntryParts parts = SplitSectionOptions(entry);
    Expect(parts.sectionOptions.empty() || parts.sectionOptions[0] == '-',
           "options without their dash");
    ParseFidoAddress(parts.rest);
  }
  return 0;
}

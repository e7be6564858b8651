/*
 * Builds one list of links from binkd's configuration files, read recursively through their
 * includes, and the LINK entries laid over them. Lines are split into words and sent on by their
 * first word; a single Reading is passed down the whole descent and gathers links, binkd's own
 * address and the first failure. Such a failure also stops the outer files and leaves the list
 * empty, while an odd line costs only a warning. Order matters: an address line completes short
 * node addresses only in lines read after it.
 */
#include "analysis/expected_links.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "frame/console.h"
#include "frame/files.h"
#include "frame/text.h"

namespace zelto {

namespace {

// binkd's words of a line: blanks and tabs part them, a word beginning with
// '"' runs to the next '"' (a -pipe command).
std::vector<std::string_view> WordsOf(std::string_view line) {
  // The words are views into the line, so they must not outlive its buffer.
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string_view::npos) break;
    std::size_t end = line[at] == '"' ? line.find('"', at + 1) : line.find_first_of(" \t", at);
    // Steps past the closing quote, so a quoted word keeps both its quotes; without a closing
    // quote the word takes the rest of the line.
    if (end != std::string_view::npos && line[at] == '"') ++end;
    words.push_back(line.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end;
  }
  return words;
}

bool SameWord(std::string_view word, std::string_view keyword) {
  // The equal length turns a prefix match into a whole-word match: "nodes" begins with NODE but
  // has five characters, not four.
  return word.size() == keyword.size() && StartsWithKeyword(word, keyword);
}

// The node options of binkd 1.0 and 1.1 between a node's address and its
// hosts; "-bw" and "-pipe" take the word behind them.
bool KnownOption(std::string_view option, bool& takesWord) {
  static constexpr std::string_view kFlags[] = {"-NR",   "-ND", "-MD",  "-NOMD",  "-HC",
                                                "-NOHC", "-IP", "-SIP", "-CRYPT", "-NOPROXY",
                                                "-4",    "-6",  "-64",  "-46"};
  takesWord = SameWord(option, "-BW") || SameWord(option, "-PIPE");
  return takesWord || std::any_of(std::begin(kFlags), std::end(kFlags),
                                  [&](std::string_view flag) { return SameWord(option, flag); });
}

// What is known while binkd's files are read.
struct Reading {
  Console& console;
  std::optional<FidoAddress> own;             // binkd's first "address": the default zone and net
  std::map<FidoAddress, std::string> links;   // address -> "FILE:LINE" of its first password
  // Device and inode identify a file however its path is spelled, so a loop through a link or
  // "../" is still noticed.
  std::vector<std::pair<dev_t, ino_t>> open;  // the files being read, outermost first
  bool known = true;
  std::string unknownReason;
};

// "[[z:]n/]n[.p][@domain]": the parts left out are binkd's own address's.
std::optional<FidoAddress> NodeAddressOf(std::string_view word, const Reading& reading) {
  word = word.substr(0, word.find('@'));
  std::string full(word);
  // With own address 2:240/1, "5001" becomes "2:240/5001" and "5020/7" becomes "2:5020/7"; before
  // an own address is known, the word is parsed as it stands.
  if (word.find(':') == std::string_view::npos && reading.own) {
    const std::string zone = std::to_string(reading.own->zone) + ":";
    full = word.find('/') != std::string_view::npos
               ? zone + full
               : zone + std::to_string(reading.own->net) + "/" + full;
  }
  return ParseFidoAddress(full);
}

void Warn(Reading& reading, const std::string& where, std::string_view what) {
  Diagnose(reading.console, where, what);
}

// "node ADDRESS [options] [hosts [password [flavour [obox [ibox]]]]]": a
// link when its password (binkd's "in,pkt,out" form) is not "-". The
// password is looked at, never kept.
void ReadNodeLine(const std::vector<std::string_view>& words, const std::string& where,
                  Reading& reading) {
  if (words.size() < 2) return Warn(reading, where, "node line without an address");
  const std::optional<FidoAddress> address = NodeAddressOf(words[1], reading);
  if (!address) return Warn(reading, where, "node line without a usable address");
  std::size_t at = 2;
  // A lone "-" is not an option but a field, hence the length check.
  for (; at < words.size() && words[at].size() > 1 && words[at][0] == '-'; ++at) {
    bool takesWord = false;
    if (!KnownOption(words[at], takesWord)) {
      return Warn(reading, where, "node line with an unknown option");
    }
    // Steps onto the option's value, and the loop's own increment then steps behind it: with "-bw"
    // at 2 and its value at 3, reading goes on at 4.
    if (takesWord && ++at == words.size()) {
      return Warn(reading, where, "node line with an option that lacks its value");
    }
  }
  const std::vector<std::string_view> fields(words.begin() + static_cast<std::ptrdiff_t>(at),
                                             words.end());
  if (fields.size() > 5) return Warn(reading, where, "node line with too many fields");
  if (fields.size() < 2 || fields[1] == "-") return;
  // The first line with a password for an address keeps its place; later ones change nothing.
  reading.links.try_emplace(*address, where);
}

// Declared ahead because the calls form a cycle: file, line, include, file.
void ReadBinkdFile(const std::string& path, const std::string& from, Reading& reading);

// "include FILE": a relative name is taken from the directory of the file
// that names it.
void FollowInclude(const std::vector<std::string_view>& words, const std::string& path,
                   const std::string& where, Reading& reading) {
  if (words.size() != 2) return Warn(reading, where, "include line without one file name");
  std::string name(words[1]);
  // The length check keeps a lone quote, which is both front and back, from being stripped as a
  // pair.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') {
    name = name.substr(1, name.size() - 2);
  }
  const std::size_t slash = path.rfind('/');
  // "links.inc" named in "etc/binkd.cfg" becomes "etc/links.inc"; if the path has no slash, the
  // name stays as it is.
  if (!name.starts_with('/') && slash != std::string::npos) {
    name = path.substr(0, slash + 1) + name;
  }
  ReadBinkdFile(name, where, reading);
}

void ReadBinkdLine(std::string_view line, const std::string& path, const std::string& where,
                   Reading& reading) {
  const std::vector<std::string_view> words = WordsOf(line);
  if (words.empty() || words[0].starts_with('#') || words[0].starts_with(';')) return;
  if (SameWord(words[0], "NODE")) {
    ReadNodeLine(words, where, reading);
  } else if (SameWord(words[0], "INCLUDE")) {
    FollowInclude(words, path, where, reading);
  } else if (SameWord(words[0], "ADDRESS") && !reading.own && words.size() > 1) {
    // If this address does not parse, own stays empty and the next address line is tried.
    reading.own = ParseFidoAddress(words[1].substr(0, words[1].find('@')));
  }
}

// No configuration line of binkd is longer than this.
constexpr std::size_t kBinkdLineLimit = 4096;

void ReadBinkdFile(const std::string& path, const std::string& from, Reading& reading) {
  Status status;
  FilePtr file = OpenFile(path, "r", &status);
  struct stat info {};
  if (!file || fstat(fileno(file.get()), &info) != 0) {
    reading.known = false;
    reading.unknownReason =
        path + ": " + (file ? std::string(std::strerror(errno)) : status.Reason());
    return;
  }
  const std::pair<dev_t, ino_t> id{info.st_dev, info.st_ino};
  // Only files still being read count, so a file included twice in succession is read twice,
  // without a loop being reported.
  if (std::find(reading.open.begin(), reading.open.end(), id) != reading.open.end()) {
    reading.known = false;
    reading.unknownReason = from + ": include loop: " + path + " is already being read";
    return;
  }
  reading.open.push_back(id);
  std::string line;
  bool tooLong = false;
  // Testing known first ends every enclosing file's loop once a nested include has failed.
  for (int number = 1; reading.known && ReadWholeLine(file.get(), line, kBinkdLineLimit, tooLong);
       ++number) {
    const std::string where = path + ":" + std::to_string(number);
    if (tooLong) {
      Warn(reading, where, "line too long, passed over");
      // The line number still advances, so later warnings name the right line.
      continue;
    }
    ReadBinkdLine(line, path, where, reading);
  }
  reading.open.pop_back();
}

}  // namespace

ExpectedLinks ReadExpectedLinks(const Settings& settings, Console& console) {
  Reading reading{console, {}, {}, {}, true, {}};
  if (!settings.BINKDCONFIG.empty()) ReadBinkdFile(settings.BINKDCONFIG, "BINKDCONFIG", reading);
  ExpectedLinks expected;
  if (!reading.known) {
    expected.known = false;
    expected.unknownReason = reading.unknownReason;
    return expected;
  }
  std::map<FidoAddress, ExpectedLink> links;
  for (const auto& [address, where] : reading.links) {
    links[address] = ExpectedLink{address, LinkRule{}, where};
  }
  for (const LinkEntry& entry : settings.LINK) {
    LinkRule rule;
    // Without a positive warnDays the default rule stays, and criticalDays is not looked at.
    if (entry.warnDays > 0) rule = LinkRule{entry.warnDays, entry.criticalDays};
    // Running after binkd's links, this replaces both rule and place for the same address; among
    // repeated LINK entries the last wins.
    links[entry.address] = ExpectedLink{entry.address, rule, "LINK"};
  }
  // The map gives each address once, in ascending order.
  for (auto& [address, link] : links) expected.links.push_back(std::move(link));
  return expected;
}

}  // namespace zelto

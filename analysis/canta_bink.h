// The reader of BinkleyTerm-style logs (CANTA and BINK). Its first step, which
// passes over most lines of a busy log, is inline here, so that the log
// reader runs it without a call; the messages it follows are read in
// canta_bink.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "analysis/dialects.h"
#include "analysis/statistics.h"
#include "frame/configuration.h"

namespace zelto {

namespace canta_bink {

// The messages that the reader follows, by the keyword that opens them.
enum class Opener : std::uint8_t {
  kNone,
  kQuotedConnect,
  kConnect,
  kReceived,
  kSpawning,
  kSeconds,
  kBegin,
  kDialing
};

struct OpenerSlot {
  WordKeyword keyword;  // its first eight bytes
  Opener opener = Opener::kNone;
};

// Bytes 1 to 4 of every opening keyword are letters. With bit 5 set in them,
// which gives the same bytes for every spelling that matches the keyword,
// a multiplicative hash puts each keyword in a slot of its own among eight:
// a line is then tested against one keyword only.
inline constexpr std::uint32_t kSlotFactor = 0x81af14c1;

constexpr unsigned SlotOf(std::uint64_t head) {
  return (static_cast<std::uint32_t>(head >> 8) | 0x20202020u) * kSlotFactor >> 29;
}

consteval std::array<OpenerSlot, 8> OpenerSlots() {
  const std::pair<std::string_view, Opener> openers[] = {
      {"'CONNECT", Opener::kQuotedConnect}, {"CONNECT ", Opener::kConnect},
      {"RECEIVED:", Opener::kReceived},     {"SPAWNING BBS", Opener::kSpawning},
      {"SECONDS:", Opener::kSeconds},       {"BEGIN, ", Opener::kBegin},
      {"DIALING ", Opener::kDialing}};
  std::array<OpenerSlot, 8> slots{};
  for (const auto& [text, opener] : openers) {
    for (std::size_t i = 1; i <= 4; ++i) {
      if (text[i] < 'A' || text[i] > 'Z') throw "bytes 1 to 4 of an opener must be letters";
    }
    const WordKeyword keyword(text);
    OpenerSlot& slot = slots[SlotOf(keyword.Word())];
    if (slot.opener != Opener::kNone) throw "two openers share a slot: choose another factor";
    slot = {keyword, opener};
  }
  return slots;
}

inline constexpr std::array<OpenerSlot, 8> kOpeners = OpenerSlots();

// Follows a message whose text begins with the first eight bytes of its
// opener; the rest of a longer opener is tested there. On a line of the
// following day a connect line opens no session.
void FollowMessage(Opener opener, std::string_view line, std::string_view text, int entryIndex,
                   Dialect dialect, Statistics& statistics, bool following = false);

}  // namespace canta_bink

// Reads one prepared line of a BinkleyTerm-style log (dialect kCanta or
// kBink; they differ only in what counts as a begin line). A line of the day
// after the analysed one (following) is read while the session begun on the
// analysed day is open: the session goes on to its cost line, and the next
// connect or begin line ends it unbooked (the call it starts is the next
// day's).
inline void HandleCantaBinkLine(std::string_view line, int entryIndex, Dialect dialect,
                                Statistics& statistics, bool following = false) {
  const std::string_view text = MessageText(line);
  if (text.empty()) return;
  // Most lines are passed over here: the first eight bytes of their text
  // open no message that the reader follows.
  const std::uint64_t head = MessageHead(line, text);
  const canta_bink::OpenerSlot& slot = canta_bink::kOpeners[canta_bink::SlotOf(head)];
  if (slot.keyword.In(head)) {
    canta_bink::FollowMessage(slot.opener, line, text, entryIndex, dialect, statistics, following);
  }
}

}  // namespace zelto

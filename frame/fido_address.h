// FidoNet node addresses as numbers: zone:net/node, and .point for a point
// system below a node. Every part is 0 to 32767, which makes the longest
// address 32767:32767/32767.32767 (23 characters, the width a node row is
// told apart by). The binkd reader counts its nodes under these numbers, and
// the posting refuses an ECHOAREA or ANNAME address that is none.
#pragma once

#include <compare>
#include <optional>
#include <string_view>

namespace zelto {

struct FidoAddress {
  int zone = 0;
  int net = 0;
  int node = 0;
  int point = 0;  // 0: the node itself
  auto operator<=>(const FidoAddress&) const = default;
};

inline constexpr int kAddressPartLimit = 32767;

// "zone:net/node" or "zone:net/node.point", each part decimal digits only
// (at least one) of a value up to kAddressPartLimit, and nothing else but
// an optional "@network" behind it (a 5D address: letters, digits, ".", "-"
// and "_"). None for any other text.
std::optional<FidoAddress> ParseFidoAddress(std::string_view text);

inline bool IsFidoAddress(std::string_view text) { return ParseFidoAddress(text).has_value(); }

}  // namespace zelto
